#pragma once

#include <string>
#include <variant>

// Shared objects opened while the program runs, for parts whose libraries cost more to load
// than most runs use.
namespace tidra::sys::LoadableModule {

// Opens the shared object at `path` with every symbol bound at once, so that one missing fails
// here and not at its first call, and keeps it open for the life of the process. Its handle;
// the loader's reason when it cannot be opened.
std::variant<void*, std::string> open(const std::string& path);

// The address of `name` in the opened module; nullptr when it has none.
void* symbol(void* handle, const char* name);

// The folder holding this process's executable; empty when it cannot be told.
std::string programFolder();

} // namespace tidra::sys::LoadableModule
