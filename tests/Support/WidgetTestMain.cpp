// Test main for the window layers: an offscreen QApplication exists for the whole run.
#include "Platform/WorkerPool.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A test may end while a task it started (a preview decode that is never cancelled) still runs:
    // it must end before the application object and the statics it uses go.
    Tessary::WorkerPool::waitForAll(std::chrono::minutes(1));
    return result;
}
