#pragma once

#include <cstdint>

namespace browser {

// Ends the process `pid` at once, as the system's task manager would; false where it could not.
// For a renderer that no longer answers: the engine notices its end as it notices a crash.
bool EndProcess(std::int64_t pid);

} // namespace browser
