#pragma once

#include <string>

namespace vorn::testing {

// Every test program carries a watch (SecretWatch.cpp, linked in by vorn_tests) that fails the
// running test when a secret value the fixtures use shows on the engine console or in a log
// file of the app folders: a masker only catches the forms it knows, the watch catches a secret
// formatted into free text anywhere. The values the stand-ins, test peers and fixtures define
// are known to it; a fixture that makes up another one adds it here.
void AddSecret(std::string value);

}  // namespace vorn::testing
