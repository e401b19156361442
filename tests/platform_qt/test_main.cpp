// One QApplication for all Qt tests, on the offscreen platform unless told otherwise.
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray dir = QDir::tempPath().toUtf8() + "/qt-runtime-test";
        QDir().mkpath(QString::fromUtf8(dir));
        // Owner-only access, as a runtime folder needs.
        QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // After QApplication adopts the environment's locale, numbers go back to the C locale so
    // decimals read and print alike.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
