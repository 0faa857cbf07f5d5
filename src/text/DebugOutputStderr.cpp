// Without a debugger output channel, each debug line goes to standard error as one UTF-8 line.
#include "AnsiCodePage.h"
#include "DebugOutput.h"

#include <unistd.h>

namespace text {

void WriteSystemDebugLine(std::u16string_view line) {
    std::string out = ToUtf8(line);
    out += '\n';
    // One write per line, so that lines from several threads never interleave.
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace text
