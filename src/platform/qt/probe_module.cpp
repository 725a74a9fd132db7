// A tiny loadable module for the module tests: LoadLibrary("rostelle_probe.dll") finds it as
// librostelle_probe.so beside the test program.
extern "C" int ProbeValue() { return 42; }
