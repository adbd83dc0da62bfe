// The program's one entry: prepares the process and runs the command that
// the command line names.
#include "cli/command/run_command.h"
#include "cli/platform/process_setup.h"

int main(int argc, char** argv) {
  const quolvex::ProcessSetup setup = quolvex::PrepareProcess();
  return quolvex::RunCommand(argc, argv, setup);
}
