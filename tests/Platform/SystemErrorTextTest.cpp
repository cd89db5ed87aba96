#include "Platform/SystemErrorText.h"

#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include <locale.h>

using namespace Tessary;

namespace {

// The values a failed export meets most: a full volume, the file size limit, a read-only volume or
// folder, a folder that went away, a failing device.
constexpr int s_errors[] = {ENOSPC, EFBIG, EROFS, EACCES, ENOENT, EIO, EDQUOT};

// strerror's wording under the calling thread's locale.
QString strerrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Switches the calling thread's messages to another language for the object's lifetime.
class ThreadMessagesLocale
{
public:
    explicit ThreadMessagesLocale(const char *name)
    {
        const locale_t base = ::duplocale(LC_GLOBAL_LOCALE);
        m_locale = base ? ::newlocale(LC_MESSAGES_MASK, name, base) : nullptr;
        if (!m_locale) {
            if (base)
                ::freelocale(base);
            return;
        }
        m_previous = ::uselocale(m_locale);
    }
    ~ThreadMessagesLocale()
    {
        if (!m_locale)
            return;
        ::uselocale(m_previous);
        ::freelocale(m_locale);
    }
    ThreadMessagesLocale(const ThreadMessagesLocale &) = delete;
    ThreadMessagesLocale &operator=(const ThreadMessagesLocale &) = delete;

    bool isActive() const { return m_locale != nullptr; }

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

TEST(SystemErrorText, IsTheSystemsOwnWordingInTheLocalesLanguage)
{
    for (const int error : s_errors) {
        SCOPED_TRACE(error);
        EXPECT_FALSE(systemErrorText(error).isEmpty());
        EXPECT_EQ(systemErrorText(error), strerrorText(error));
    }
    EXPECT_EQ(systemErrorText(0), QString());
}

TEST(SystemErrorText, EveryValueFollowsTheMessagesLanguage)
{
    // Each in the same language: a message never mixes an English reason with a German one.
    const ThreadMessagesLocale german("de_DE.UTF-8");
    if (!german.isActive())
        GTEST_SKIP() << "no German locale on this machine";
    if (strerrorText(ENOSPC) == QLatin1String("No space left on device"))
        GTEST_SKIP() << "the C library has no German messages here";
    for (const int error : s_errors) {
        SCOPED_TRACE(error);
        EXPECT_EQ(systemErrorText(error), strerrorText(error));
    }
}

} // namespace
