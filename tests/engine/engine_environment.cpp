// Linked into the test binaries that read documents: the engine is
// initialised before the first test, as every program does at its start.
#include <gtest/gtest.h>

#include "pdf/interactive/pdf_engine.h"

namespace {

class TEngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TdxPDFEngine::Initialize(); }
};

const auto* const kEngineEnvironment = ::testing::AddGlobalTestEnvironment(new TEngineEnvironment);

}  // namespace
