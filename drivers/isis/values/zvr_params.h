#pragma once
// The parameter table of a driver object: tags in ascending order, each
// with its owned parameter; and the process's parameters-changed flag.

#include <map>
#include <memory>

#include "param.h"

namespace zvrscan {

// Set by every change of a current value through the parameter messages,
// restore, reset and a read of the defaults file; cleared by writing all.
bool parameters_changed();
void set_parameters_changed(bool changed);

class ZvrParams {
 public:
  virtual ~ZvrParams() = default;
  virtual Param* find(SHORT tag) const;
  // Keeps an existing entry; the new one is dropped then.
  void insert(SHORT tag, std::unique_ptr<Param> param);
  // Tag 0: every parameter.
  void remove(SHORT tag);
  // Tag 0: every parameter; -4502 for a single tag not in the table.
  ZERR save(SHORT tag);
  ZERR restore(SHORT tag);
  ZERR dropSaved(SHORT tag);
  ZERR keepAsDefault(SHORT tag);
  ZERR reset(SHORT tag);
  void writeAll(ModuleLink& module);
  void readAll(ModuleLink& module);
  // Null section and file: "default" of "ZvrParams.ini".
  void fileAll(const char* section, const char* file, bool read);
  int count() const { return static_cast<int>(params_.size()); }
  // The tag at a position in ascending order, 0 outside.
  SHORT keyAt(int position) const;

 private:
  template <typename Step>
  ZERR each(SHORT tag, Step step);

  std::map<SHORT, std::unique_ptr<Param>> params_;
};

}  // namespace zvrscan
