#pragma once
// An automation object of the tests' own in place of the scan control and
// the scanning server: properties kept by dispatch id, every put and call
// recorded in order, and a chosen put or get made to fail.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "link/automation.h"

namespace corestest {

class FakeControl : public zivrads::Automation {
 public:
  // A recorded put or call: its dispatch id and its values.
  struct Record {
    zivrads::DispatchId id;
    std::vector<double> values;
    std::string text;
  };

  double& operator[](zivrads::DispatchId id) { return values[id]; }

  LONG GetLong(zivrads::DispatchId id) override { return static_cast<LONG>(read(id)); }
  short GetShort(zivrads::DispatchId id) override { return static_cast<short>(read(id)); }
  BOOL GetBool(zivrads::DispatchId id) override { return read(id) != 0 ? 1 : 0; }
  float GetFloat(zivrads::DispatchId id) override { return static_cast<float>(read(id)); }
  std::unique_ptr<zivrads::Automation> GetObjectProperty(zivrads::DispatchId) override { return nullptr; }
  void PutLong(zivrads::DispatchId id, LONG v) override { write(id, v); }
  // A 16-bit property reads back sign-extended, as the control's do.
  void PutShort(zivrads::DispatchId id, short v) override { write(id, v); }
  void PutBool(zivrads::DispatchId id, BOOL v) override { write(id, v != 0 ? 1 : 0); }
  void PutFloat(zivrads::DispatchId id, float v) override { write(id, v); }
  void PutString(zivrads::DispatchId id, const char* v) override {
    fail_if(failing_puts, id);
    puts.push_back({id, {}, v});
  }
  LONG Call(zivrads::DispatchId id, std::span<const zivrads::Argument> args, zivrads::Result) override {
    Record r{id, {}, {}};
    for (const zivrads::Argument& a : args) r.values.push_back(a.number);
    calls.push_back(r);
    return 1;
  }
  bool OwnsReference() const override { return true; }

  // The puts of one property, in order.
  std::vector<double> PutsOf(zivrads::DispatchId id) const {
    std::vector<double> found;
    for (const Record& r : puts) {
      if (r.id == id) found.push_back(r.values[0]);
    }
    return found;
  }

  std::map<zivrads::DispatchId, double> values;
  std::vector<Record> puts;
  std::vector<Record> calls;
  // How many times each property was read.
  std::map<zivrads::DispatchId, int> gets;
  std::set<zivrads::DispatchId> failing_puts;
  std::set<zivrads::DispatchId> failing_gets;
  // Puts of these values to Action fail (a reservation that does not take).
  std::multiset<LONG> failing_actions;

 private:
  static void fail_if(const std::set<zivrads::DispatchId>& set, zivrads::DispatchId id) {
    if (set.count(id) != 0) throw zivrads::AutomationFailure(true, 0x800A0000 + 20001, "the control refused");
  }
  double read(zivrads::DispatchId id) {
    fail_if(failing_gets, id);
    ++gets[id];
    return values[id];
  }
  void write(zivrads::DispatchId id, double v) {
    fail_if(failing_puts, id);
    if (id == 3) {
      auto found = failing_actions.find(static_cast<LONG>(v));
      if (found != failing_actions.end()) {
        failing_actions.erase(found);
        puts.push_back({id, {v}, "failed"});
        throw zivrads::AutomationFailure(true, 0x800A0000 + 20002, "cannot reserve");
      }
    }
    puts.push_back({id, {v}, {}});
    values[id] = v;
  }
};

// The scan control's dispatch ids the tests set up.
enum : zivrads::DispatchId {
  kUnit = 2,
  kAction = 3,
  kScanBack = 14,
  kScanBackCap = 15,
  kScanContrast = 16,
  kScanContrastCap = 17,
  kScanDensity = 21,
  kScanDensityCap = 22,
  kScanDpi = 27,
  kScanDpiCap = 28,
  kScanDuplex = 29,
  kScanDuplexCap = 30,
  kScanSideMode = 40,
  kScanSizeLength = 41,
  kScanSizeWidth = 42,
  kScanSizePixels = 43,
  kScanSize = 47,
  kScanSizeCap = 48,
  kScanSource = 51,
  kIOStgFlt = 55,
  kDevicePickingRect = 69,
  kDevicePickingPixels = 70,
  kDevicePickingTop = 71,
  kDevicePickingLeft = 72,
  kDevicePickingWidth = 73,
  kDevicePickingHeight = 74,
};

}  // namespace corestest
