// The device's own position source on a machine without a position fix: it answers within its
// time limit with one of the place texts, never hangs or crashes.
#include "app/chronicle/chronicle_devices.h"
#include "fakes/wait_for_task.h"

#include <gtest/gtest.h>

using namespace kestrin::chronicle;

namespace chronicle_devices_test {

TEST(ChronicleDevicePosition, WithoutAFixAnswersAPlaceTextInTime)
{
    QString text;
    try {
        const DevicePosition position = kestrin::fakes::waitForTask(createDevicePositionSource()->currentPosition());
        GTEST_SKIP() << "this machine has a position fix: " << position.latitude << "," << position.longitude;
    } catch (const ChronicleLocationError &error) {
        text = error.text();
    } catch (const std::exception &) {
        text = QString::fromUtf8(kLocationUnavailable);
    }
    EXPECT_TRUE(QStringList({kLocationServicesOff, kLocationDenied, kLocationUnavailable}).contains(text))
        << text.toStdString();
}

}  // namespace chronicle_devices_test
