// Counts the JPEG decodes libjpeg starts in the process it is preloaded into, by the scale they
// run at, and the pixels they put out, and prints the totals to stderr at exit: how many times a
// search decodes each photo, whoever asks (our own readers or libvips').
//
//   cc -O2 -shared -fPIC -o jpeg_decode_count.so bench/jpeg_decode_count.c -ldl
//   LD_PRELOAD=./jpeg_decode_count.so program ...
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

typedef boolean (*StartDecompress)(j_decompress_ptr);

// Indexed by the scale's denominator: 1, 2, 4, 8 (others counted under 0).
static atomic_ulong starts[9];
static atomic_ullong pixels;

boolean jpeg_start_decompress(j_decompress_ptr info) {
  static StartDecompress next;
  if (!next) next = (StartDecompress)dlsym(RTLD_NEXT, "jpeg_start_decompress");
  const unsigned denominator = info->scale_num == 1 && info->scale_denom <= 8 ? info->scale_denom : 0;
  atomic_fetch_add(&starts[denominator], 1);
  const boolean started = next(info);
  atomic_fetch_add(&pixels, (unsigned long long)info->output_width * info->output_height);
  return started;
}

__attribute__((destructor)) static void report(void) {
  unsigned long total = 0;
  for (int i = 0; i < 9; ++i) total += atomic_load(&starts[i]);
  fprintf(stderr, "jpeg decodes started: %lu (1/1 %lu, 1/2 %lu, 1/4 %lu, 1/8 %lu, other %lu), %.1f Mpixels out\n",
          total, atomic_load(&starts[1]), atomic_load(&starts[2]), atomic_load(&starts[4]),
          atomic_load(&starts[8]), atomic_load(&starts[0]), (double)atomic_load(&pixels) / 1e6);
}
