// Linked into every test and benchmark program of the ThreadSanitizer build, so that a program
// run by hand reports as it does under ./scripts/test.sh.

// The symbolizer of the same LLVM release names the frames of a report.
extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1:"
           "external_symbolizer_path=/usr/lib/llvm-16/bin/llvm-symbolizer";
}

// The Debian cpp-httplib library (the test servers only) is built without ThreadSanitizer:
// its thread-safe statics and shared pointers synchronise in code the tool cannot see, so
// its own copies and allocations are not checked. Handlers the tests give it still are.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
