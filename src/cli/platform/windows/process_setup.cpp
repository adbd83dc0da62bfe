#include "cli/platform/process_setup.h"

#include "cli/platform/pending_removals.h"
#include "cli/platform/windows/windows_api.h"

namespace quolvex {

namespace {

// Ctrl-C, Ctrl-Break, closing the console, logging off and shutting down:
// the temporary files are removed, then the default handler ends the
// process. The handler runs on a thread of its own.
BOOL WINAPI RemovePendingFilesOnControl(DWORD) {
  RemovePendingFiles();
  return FALSE;
}

}  // namespace

// There are no signals to ignore, and a file opened by the program never
// takes the place of a standard stream (nor can a console program start
// with its standard output closed as on POSIX).
ProcessSetup PrepareProcess() {
  ProcessSetup setup;
  setup.capabilities = SystemCapabilities();
  return setup;
}

// Once, before the first temporary file's name is registered.
void InstallCleanupOnce() {
  static const bool installed = SetConsoleCtrlHandler(RemovePendingFilesOnControl, TRUE) != 0;
  static_cast<void>(installed);
}

OutputCapabilities SystemCapabilities() {
  OutputCapabilities capabilities;
  capabilities.creationMask = 0;
  return capabilities;
}

void KeepFreedBuffers() {}

}  // namespace quolvex
