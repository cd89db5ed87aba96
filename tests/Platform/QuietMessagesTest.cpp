/*
 * Checks that the quiet handler keeps debug, info, warning and critical messages off stderr. The
 * first block proves that the capture sees Qt's default output, since an empty result would
 * otherwise mean nothing. The message handler and stderr belong to the whole process, so both are
 * put back.
 */
#include "Platform/QuietMessages.h"

#include <QTemporaryFile>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace Tessary;

namespace {

// Points stderr at a temporary file for the lifetime of the object.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        // Text buffered earlier must go to the real stderr, not into the file.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Does nothing after finish(), because restore() resets m_saved to -1.
    ~StderrCapture() { restore(); }

    QByteArray finish()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        // Pushes buffered text into the file before the descriptor is switched back.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST(QuietMessages, DropsEveryNonFatalMessage)
{
    {
        // The capture itself works: without the handler Qt's warning reaches stderr.
        const QtMessageHandler previous = qInstallMessageHandler(nullptr);
        StderrCapture capture;
        qWarning("visible warning");
        const QByteArray output = capture.finish();
        qInstallMessageHandler(previous);
        ASSERT_TRUE(output.contains("visible warning"));
    }

    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    installQuietMessageHandler();
    StderrCapture capture;
    qDebug("debug message");
    qInfo("info message");
    qWarning("warning message");
    qCritical("critical message");
    const QByteArray output = capture.finish();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
}

} // namespace
