// The table of qz1-batch's options: the parser and --help both read it, so
// a row that the parser refuses, stores in the wrong place or that --help
// leaves out is a fault of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/batch_runner.h"

namespace qz1::test {
namespace {

// --help is the users' reference of the options (and the man page follows
// it): it stays as it is, byte for byte, however the text is put together.
TEST(BatchHelpText, IsTheGoldenFileByteForByte) {
  const std::string golden = read_bytes(std::string(QZ1_TEST_DATA_DIR) + "/cli/batch-help.txt");
  ASSERT_FALSE(golden.empty());
  for (const char* flag : {"--help", "-h"}) {
    BatchOutput r = run_batch({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.out, golden) << flag;
  }
}

}  // namespace
}  // namespace qz1::test
