#pragma once

namespace vorn::engine {

// libcurl's process-wide set-up, done once before the first handle is made. Any thread.
void EnsureCurlGlobalInit();

}  // namespace vorn::engine
