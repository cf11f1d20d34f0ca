#pragma once
// The board files a loader script needs in the driver directory
// (C:\ZIVRA\DRIVERS): the driver database sections of a TX3090 engine and
// its primitives beside the scanner database already there, the board OS,
// the primitive and task objects, and the Corvid CV-20's logic file.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coffwrite/coff_writer.h"
#include "test_files.h"

namespace zrqtest {

// The driver database beside the scanner database: the engine of the
// board, the board OS, the primitive families of a level-1 script for the
// board's model (272: with the clock, PHL, DMA and PIE primitives, tasks in
// ".O" files) and the Corvid scanner's group with its logic file.
constexpr char kDriverSections[] = R"(
[Engine1]
Processor=TX3090
Id=0x0400
[ACBOS_1]
Primitive=NotUsed
PrimitiveId=NotUsed
Engines=0x0400
DriverFile=acbos.out
[TIMER_1]
Primitive=120
PrimitiveId=0x80400001
Engines=0x0400
DriverFile=timer.o
[CLOCK_1]
Primitive=260
PrimitiveId=0x80400027
Engines=0x0400
DriverFile=clock.o
[PHL_1]
Primitive=300
PrimitiveId=0x80400028
Engines=0x0400
DriverFile=phl.o
[DMA_1]
Primitive=320
PrimitiveId=0x80400029
Engines=0x0400
DriverFile=dma.o
[PIE_1]
Primitive=340
PrimitiveId=0x8040002A
Engines=0x0400
DriverFile=pie.o
[UART_1]
Primitive=220
PrimitiveId=0x80400002
Engines=0x0400
DriverFile=uart.o
[IMAGE_1]
Primitive=200
PrimitiveId=0x80400020
Engines=0x0400
DriverFile=image.o
[SCOMP_1]
Primitive=240
PrimitiveId=0x80400021
Engines=0x0400
DriverFile=scomp.o
[COMP_1]
Primitive=180
PrimitiveId=0x80400010
Engines=0x0400
DriverFile=comp.o
[TEXT_1]
Primitive=330
PrimitiveId=0x80400022
Engines=0x0400
DriverFile=text.o
[PATCH_1]
Primitive=540
PrimitiveId=0x80400023
Engines=0x0400
DriverFile=patch.o
[BARRD_1]
Primitive=460
PrimitiveId=0x80400024
Engines=0x0400
DriverFile=barrd.o
[SKEW_1]
Primitive=250
PrimitiveId=0x80400025
Engines=0x0400
DriverFile=skew.o
[LCA_1]
Primitive=280
PrimitiveId=0x80400026
Engines=0x0400
DriverFile=lca.o
[SCANNER_1]
Primitive=140
PrimitiveId=0x80400005
Engines=0x0400
DriverFile=scanner.o
[CorvidGroup1]
Engines=0x0400
LcaId=0x80500040
LcaFile=corvid.lca
DriverFile=corvid.o
)";

inline void install_driver_files() {
  std::string database = ztest::read_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT");
  // The Corvid CV-20 is a video scanner of the Corvid group, aligned by the
  // loader's option.
  const size_t model = database.find("Model=CV20");
  ASSERT_NE(model, std::string::npos);
  database.insert(database.find('\n', model) + 1, "DeviceGroup=CorvidGroup\r\n");
  const size_t option = database.find("ScanOption=SIMPLEX", model);
  ASSERT_NE(option, std::string::npos);
  database.replace(option, std::strlen("ScanOption=SIMPLEX"), "ScanOption=FRONT 8");
  ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT", database + kDriverSections);
  const std::string dir = "C:\\ZIVRA\\DRIVERS\\";
  ASSERT_TRUE(coffwrite::save(ztest::native(dir + "acbos.out"), coffwrite::write_object(coffwrite::os_image(0x0305))));
  uint8_t seed = 1;
  for (const char* name : {"timer.o", "clock.o", "phl.o", "dma.o", "pie.o", "uart.o", "image.o", "scomp.o", "comp.o",
                           "text.o", "patch.o", "barrd.o", "skew.o", "lca.o", "scanner.o", "corvid.o", "MBSCAN.O",
                           "MBROT.O", "MBCOMP.O", "MBSCALE.O", "MBDECOMP.O", "MBBAR.O", "MBSKEW.O", "MBPATCH.O"}) {
    ASSERT_TRUE(coffwrite::save(ztest::native(dir + name), coffwrite::code_object(seed++, 64)));
  }
  ASSERT_TRUE(coffwrite::save(ztest::native(dir + "corvid.lca"), coffwrite::lca_file(128, seed)));
}

}  // namespace zrqtest
