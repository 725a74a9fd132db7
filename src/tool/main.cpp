// rostelle-tool's entry point: hands the arguments to the command table.
#include <iostream>
#include <string>
#include <vector>

#include "tool/tool_commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv, argv + argc);
  return rostelle::tool::RunTool(args, std::cout, std::cerr);
}
