// A shared library that is no code package: it has no entry.
extern "C" __attribute__((visibility("default"))) int VornNotAnEntry() {
    return 7;
}
