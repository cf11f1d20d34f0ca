#pragma once
// Helpers of the attribute-store tests: a look at a store's reference count
// and parent, and joined key texts.

#include <gtest/gtest.h>

#include <string>

#include "store/store.h"
#include "zas.h"

namespace zastest {

// The reference count of a live store; -1000 for a dead token.
inline int32_t refs(ZASStore token) {
  zas::Store* store = zas::resolve(token);
  return store != nullptr ? store->refs : -1000;
}

inline bool alive(ZASStore token) { return zas::resolve(token) != nullptr; }

inline ZASStore parent_of(ZASStore token) {
  ZASStore parent = 0xDEAD;
  EXPECT_EQ(ZAS_GetParent(token, &parent), 0);
  return parent;
}

// "group" 0xB3 "name" as one string, for section names and keys.
inline std::string joined(std::initializer_list<std::string> parts) {
  std::string text;
  bool first = true;
  for (const std::string& part : parts) {
    if (!first) text.push_back('\xB3');
    text += part;
    first = false;
  }
  return text;
}

class StoreTest : public testing::Test {
 protected:
  static ZASStore make() {
    ZASStore store = 0;
    EXPECT_EQ(ZAS_Create(&store), 0);
    return store;
  }
};

}  // namespace zastest
