#pragma once

#include <QtGlobal>

#include <sys/types.h>
#include <unistd.h>

// Root passes every permission check; for the length of a scope it acts as nobody instead, so
// that a folder without write permission refuses it as it refuses a user.
class ActingAsNobody
{
public:
    ActingAsNobody()
    {
        if (::geteuid() == 0)
            m_switched = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~ActingAsNobody()
    {
        if (m_switched && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot act as root again");
    }
    ActingAsNobody(const ActingAsNobody &) = delete;
    ActingAsNobody &operator=(const ActingAsNobody &) = delete;
    // True when permissions now bind.
    bool binds() const { return m_switched || ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_switched = false;
};
