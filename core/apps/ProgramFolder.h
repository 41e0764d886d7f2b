#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tidra {

// Whether the folder a program was unpacked in is the program's alone, so that it may leave
// whole. A folder named for a program is no proof of that: people build tools inside their
// own checkouts and keep notes beside what they unpacked. Where it cannot tell, the folder
// stays and only the program's file goes. Reads the disk only; safe from any thread.
struct ProgramFolder {
    // The folder that leaves whole with the program; empty when only its file goes.
    std::string whole;
    // The folder that holds the program and stays, and why, as a phrase ("it holds .git,
    // which marks your own work"); both empty when the program is one file of its own.
    std::string stays;
    std::string why;
    // Allocated bytes of the program's own files that stay in `stays` (everything but the
    // program's file and the person's newer files, hard links once) when the folder stays only
    // for files of the person's beside the program; 0 where it is not the program's to tell.
    std::int64_t programBytes = 0;

    // For the program file at the absolute `program` inside `home`: the first folder below the
    // home, or below one of its shelves (~/opt, ~/Tools, ~/Applications, ...), that holds it;
    // none for a program directly in the home or on a shelf. That folder leaves whole only
    // when no folder from the program's up to the home's top holds a repository or project
    // marker (".git", ".hg", ".svn", "Cargo.toml", "package.json", "CMakeLists.txt",
    // "Makefile", "go.mod", "pyproject.toml"; for a folder at the top of the home, the highest
    // marked folder below it is the one said to stay), it is not at the top of the home, its
    // name names the program as a word (isNamedFor), no repository lies anywhere in it, every
    // part of it can be read, and, against the program's date (its file's modification time,
    // readable and not in the future): most of its other files and links are not older by more
    // than `margin` seconds (the program was put into a folder of the person's), and none is
    // newer by more than `margin` (a file of the person's beside what was unpacked), whatever
    // share of the folder such files are. Release files newer than their own launcher cannot
    // be told from the person's, so such a folder stays too.
    static ProgramFolder of(const std::string& program, const std::string& home);

    // Why a program's folder that `of` found whole is still not that program's alone: it holds
    // this program (`ownProgram`, "it holds Tidra itself") or a path of `others`, the files and
    // folders of the other listed apps ("it holds another app too"); nothing when it holds
    // neither. Empty paths hold and are held by nothing.
    static std::optional<std::string> sharedWhy(const std::string& folder, const std::string& ownProgram,
                                                const std::vector<std::string>& others);

    // The folder's name holds the program's name (its file name up to the first ".", at least
    // three characters) as whole words, ignoring case; words are split at anything but letters
    // and digits and where a capital follows a small letter. "idea-IC-233.1" is named for
    // idea.sh, "VSCode-linux-x64" for code, "sublime_text" for sublime_text; "documents-backup"
    // is not for doc, "go" not for tool, and a hidden folder is named for nothing.
    static bool isNamedFor(const std::string& folderName, const std::string& programName);

    // Files this much newer or older than the program's date are taken for the person's.
    static constexpr long long margin = 2 * 24 * 3600;

    bool operator==(const ProgramFolder&) const = default;
};

} // namespace tidra
