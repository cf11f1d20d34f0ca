// Built away from the module folder, so the library that needs it cannot
// find it at load time.

extern "C" __attribute__((visibility("default"))) int zw_missing_dependency_value() { return 1; }
