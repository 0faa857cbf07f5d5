/*
 * Ownership moves with the handle: the source is left Invalid, so its destructor closes nothing.
 */
#include "Socket.h"

namespace bridge::net {

Socket::~Socket() {
    Close();
}

Socket::Socket(Socket&& other) noexcept : m_handle(other.m_handle) {
    other.m_handle = Invalid;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // Without this the handle held until now would leak.
        Close();
        m_handle = other.m_handle;
        other.m_handle = Invalid;
    }
    return *this;
}

} // namespace bridge::net
