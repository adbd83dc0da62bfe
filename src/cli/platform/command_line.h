// The shell's contact with the operating system's text encodings: the
// command line, file names and console output all travel as UTF-8 inside
// the converter, whatever the platform uses outside it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quolvex {

// The arguments after the program's own path, each as UTF-8. On Windows
// they are read from the wide command line, because the narrow `argv`
// there is in the ANSI code page and loses every character outside it;
// elsewhere they are `argv` as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The file system path that a UTF-8 argument (or a name derived from one)
// names.
std::filesystem::path PathFromArgument(const std::string& utf8);

// Writes `text` to `stream`. A Windows console is given the text as
// characters, so that it shows a UTF-8 path as written whatever its code
// page; a file or pipe, and every stream elsewhere, gets the bytes as they
// are.
void WriteText(std::FILE* stream, std::string_view text);

// Writes `text` and flushes the stream, so that what goes to the other
// stream next comes after it in one log. A text that cannot be written (a
// closed standard output) is not the conversion's failure: it is dropped.
void Print(std::FILE* stream, std::string_view text);

}  // namespace quolvex
