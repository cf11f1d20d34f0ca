#pragma once
// CZImageInfo: one page in the source's page queue, a singly linked list
// from the CDataSource's head to its tail. Pages arrive from the scanning
// server and leave with their transfers.

#include "twain/protocol.h"

class CZImageInfo {
 public:
  virtual ~CZImageInfo() = default;
  CZImageInfo* next = nullptr;
};
