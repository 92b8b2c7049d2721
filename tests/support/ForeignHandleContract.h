#pragma once
// What every serial service promises for a handle it did not open, or has
// closed: each call fails without touching a device, and the counts it
// hands back are 0. The Linux and the Windows suites hold their service to
// it with the handles each platform can mistake for a port.
#include <gtest/gtest.h>

#include "SerialService.h"

inline void ExpectEveryCallFailsOn(TSerialService& Service, TSerialService::THandle Handle) {
  SCOPED_TRACE(testing::Message() << "handle " << Handle);
  // The settings the driver gives a port it opens.
  const TLineSettings Line{9600, 8, 0, 0, TLineFlag::Binary};
  const TTimeouts Timeouts{300, 0, 400, 0, 400};
  TLineSettings Settings;
  uint32_t Count = 7;
  uint8_t Byte = 0x15;
  EXPECT_FALSE(Service.SetupQueues(Handle, 256, 256));
  EXPECT_FALSE(Service.GetLineSettings(Handle, Settings));
  EXPECT_FALSE(Service.SetLineSettings(Handle, Line));
  EXPECT_FALSE(Service.SetTimeouts(Handle, Timeouts));
  EXPECT_FALSE(Service.ClearErrors(Handle, Count));
  EXPECT_FALSE(Service.Purge(Handle));
  EXPECT_FALSE(Service.Write(Handle, &Byte, 1, Count));
  EXPECT_EQ(Count, 0u);
  Count = 7;
  EXPECT_FALSE(Service.Read(Handle, &Byte, 1, Count));
  EXPECT_EQ(Count, 0u);
  // Closing it is harmless.
  Service.Close(Handle);
}
