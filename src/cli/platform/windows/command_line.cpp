#include "cli/platform/command_line.h"

// windows.h must come first: the other two build on its declarations.
// clang-format off
#include "cli/platform/windows/windows_api.h"
#include <io.h>
#include <shellapi.h>
// clang-format on

namespace quolvex {

namespace {

std::string Utf8FromWide(const wchar_t* wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return std::string();
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], bytes, nullptr, nullptr);
  utf8.pop_back();  // the terminator
  return utf8;
}

// The text as UTF-16, or nothing when it is not valid UTF-8.
bool WideFromUtf8(std::string_view text, std::wstring& wide) {
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int chars =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (chars <= 0) return false;
  wide.resize(static_cast<std::size_t>(chars));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], chars);
  return true;
}

// The console behind `stream`, or nothing when it is a file or a pipe.
HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t os = _get_osfhandle(_fileno(stream));
  if (os == -1) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(os);
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    if (argc < 2) return std::vector<std::string>();
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> args;
  if (count > 1) args.reserve(static_cast<std::size_t>(count - 1));
  for (int k = 1; k < count; ++k) args.push_back(Utf8FromWide(wide[k]));
  LocalFree(wide);
  return args;
}

std::filesystem::path PathFromArgument(const std::string& utf8) {
  return std::filesystem::u8path(utf8);
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::wstring wide;
  if (HANDLE console = ConsoleOf(stream); console != nullptr && WideFromUtf8(text, wide)) {
    std::fflush(stream);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace quolvex
