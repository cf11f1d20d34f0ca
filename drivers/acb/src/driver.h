#pragma once
// The driver's entry points, as the I/O manager and the bus call them.

#include "board_context.h"

namespace acb {

NTSTATUS AcbAddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT physical_device);
NTSTATUS AcbWDMStartDevice(PDEVICE_OBJECT device, PIRP irp);
NTSTATUS AcbCreateDevice(PDEVICE_OBJECT device, PIRP irp);
NTSTATUS AcbCloseDevice(PDEVICE_OBJECT device, PIRP irp);
NTSTATUS AcbDispatchPnP(PDEVICE_OBJECT device, PIRP irp);
NTSTATUS AcbDispatchPower(PDEVICE_OBJECT device, PIRP irp);
NTSTATUS AcbDeviceControl(PDEVICE_OBJECT device, PIRP irp);
void AcbDeleteDeviceObject(PDRIVER_OBJECT driver, PDEVICE_OBJECT device);
void AcbReleaseResources(AcbBoardContext& board);
void AcbUnload(PDRIVER_OBJECT driver);
BOOLEAN AcbInterruptServiceRoutine(PKINTERRUPT interrupt, PVOID context);
void AcbDpcRoutine(PKDPC dpc, PVOID context, PVOID argument1, PVOID argument2);
NTSTATUS AcbCreateSymbolicLink(AcbBoardContext& board);

// Completes a request with a status and no information.
NTSTATUS complete_request(PIRP irp, NTSTATUS status);

}  // namespace acb

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);
