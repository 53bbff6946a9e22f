/*
 * Checks the OCR command's helpers that need no process. They turn start options into the
 * pipeline's argument list and each stdout line into an event name with a JSON payload, or into
 * nothing. They also decide which events end a run and print a child's exit status as text. Each
 * test builds its inputs in a table and compares whole outputs, including field order.
 */
#include <gtest/gtest.h>

#include "commands/ocr/child_process.h"
#include "commands/ocr/ocr_protocol.h"

using qm::ocr::build_ocr_args;
using qm::ocr::parse_ocr_line;
using qm::ocr::StartArgs;
using Strings = std::vector<std::string>;

// The rows show the defaults: dpi 200, --resume unless resume is false, --max-pages only above
// zero, and --engine only when non-empty. The order is always dpi, max-pages, resume, engine.
TEST(OcrArgs, OptionalArgumentsTable) {
  const Strings base{"--in", "/b/x.pdf", "--out", "/d/ocr/bk1.pdf", "--dpi"};
  struct Case {
    std::optional<std::uint16_t> dpi;
    std::optional<std::uint64_t> max_pages;
    std::optional<bool> resume;
    std::optional<std::string> engine;
    Strings tail;
  } cases[] = {
      {{}, {}, {}, {}, {"200", "--resume"}},
      {300, {}, {}, {}, {"300", "--resume"}},
      {{}, 0, {}, {}, {"200", "--resume"}},
      {{}, 5, {}, {}, {"200", "--max-pages", "5", "--resume"}},
      {{}, {}, true, {}, {"200", "--resume"}},
      {{}, {}, false, {}, {"200"}},
      {{}, {}, {}, "", {"200", "--resume"}},
      {{}, {}, {}, "auto", {"200", "--resume", "--engine", "auto"}},
      {200, 5, false, "tesseract", {"200", "--max-pages", "5", "--engine", "tesseract"}},
  };
  for (const auto& c : cases) {
    // The fields are book id, source path, dpi, page limit, resume and engine. The output path is
    // passed separately as the second argument.
    StartArgs args{"bk1", "/b/x.pdf", c.dpi, c.max_pages, c.resume, c.engine};
    Strings expected = base;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(build_ocr_args(args, "/d/ocr/bk1.pdf"), expected);
  }
}

// The source path stays one argv element right after --in, so dashes, spaces and shell characters
// reach the script unchanged.
TEST(OcrArgs, SourcePathIsOneArgumentEvenWithDashesAndSpaces) {
  StartArgs args{"bk", "-x; rm -rf ~ $(id).pdf", {}, {}, {}, {}};
  auto argv = build_ocr_args(args, "/o.pdf");
  EXPECT_EQ(argv[1], "-x; rm -rf ~ $(id).pdf");
}

// Numeric fields keep only integers from 0 to 2^64−1, and 2.5, -1, "3", 3.0 and larger numbers all
// become 0. stage defaults to "starting" for start and "ocr" for progress. delta is always a
// float, and failed is passed through as it is. Non-objects, unknown or non-string types, broken
// JSON and invalid UTF-8 give no event. Surrounding spaces and CR LF are trimmed.
TEST(OcrLines, EventTable) {
  struct Case {
    std::string line;
    std::string expected;  // "" = no event; else "<event> <payload JSON>"
  } cases[] = {
      {R"({"type":"start","total":12})",
       R"(ocr:progress {"taskId":"t","page":0,"total":12,"stage":"starting","lines":0,"ms":0})"},
      {"   {\"type\":\"progress\",\"page\":3,\"total\":10}   \n",
       R"(ocr:progress {"taskId":"t","page":3,"total":10,"stage":"ocr","lines":0,"ms":0})"},
      {R"({"type":"progress","page":0,"total":12,"stage":"loading","lines":4,"ms":850})" "\r\n",
       R"(ocr:progress {"taskId":"t","page":0,"total":12,"stage":"loading","lines":4,"ms":850})"},
      {R"({"type":"progress","page":2.5,"total":-1,"stage":7,"lines":"3","ms":3.0})",
       R"(ocr:progress {"taskId":"t","page":0,"total":0,"stage":"ocr","lines":0,"ms":0})"},
      {R"({"type":"progress","page":99999999999999999999999})",
       R"(ocr:progress {"taskId":"t","page":0,"total":0,"stage":"ocr","lines":0,"ms":0})"},
      {R"({"type":"progress","page":18446744073709551615})",
       R"(ocr:progress {"taskId":"t","page":18446744073709551615,"total":0,"stage":"ocr","lines":0,"ms":0})"},
      {R"({"type":"warn","page":4,"message":"timeout"})",
       R"(ocr:warn {"taskId":"t","code":"PAGE_FAILED","message":"第 4 页识别失败：timeout"})"},
      {R"({"type":"warn"})", R"(ocr:warn {"taskId":"t","code":"PAGE_FAILED","message":"第 0 页识别失败："})"},
      {R"({"type":"error","code":"NO_ENGINE","message":"没有引擎"})",
       R"(ocr:error {"taskId":"t","code":"NO_ENGINE","message":"没有引擎"})"},
      {R"({"type":"error"})", R"(ocr:error {"taskId":"t","code":"OCR_FAILED","message":""})"},
      {R"({"type":"done"})",
       R"(ocr:done {"taskId":"t","out":"","pages":0,"engine":"","failed":[],"bytesIn":0,"bytesOut":0,"delta":0.0,"ms":0})"},
      {R"({"type":"done","out":"/d/ocr/bk.pdf","pages":12,"engine":"tesseract","failed":[3,7],"bytesIn":1048576,"bytesOut":1153433,"delta":0.1,"ms":61000})",
       R"(ocr:done {"taskId":"t","out":"/d/ocr/bk.pdf","pages":12,"engine":"tesseract","failed":[3,7],"bytesIn":1048576,"bytesOut":1153433,"delta":0.1,"ms":61000})"},
      {R"({"type":"done","failed":{"odd":true},"delta":-2})",
       R"(ocr:done {"taskId":"t","out":"","pages":0,"engine":"","failed":{"odd":true},"bytesIn":0,"bytesOut":0,"delta":-2.0,"ms":0})"},
      {"plain text", ""},
      {"[1,2]", ""},
      {"{}", ""},
      {R"({"type":"info"})", ""},
      {R"({"type":5})", ""},
      {R"({"type":"done")", ""},
      {"", ""},
      {"\xff\xfe{\"type\":\"done\"}", ""},
      {"{\"type\":\"warn\",\"message\":\"\xc3\x28\"}", ""},
  };
  for (const auto& c : cases) {
    auto event = parse_ocr_line(c.line, "t");
    // Comparing dumped text checks the field order as well as the values.
    std::string got = event ? event->name + " " + event->payload.dump() : "";
    EXPECT_EQ(got, c.expected) << "line: " << c.line;
  }
}

TEST(OcrLines, OnlyErrorAndDoneAreTerminal) {
  EXPECT_TRUE(parse_ocr_line(R"({"type":"done"})", "t")->terminal);
  EXPECT_TRUE(parse_ocr_line(R"({"type":"error"})", "t")->terminal);
  EXPECT_FALSE(parse_ocr_line(R"({"type":"warn"})", "t")->terminal);
  EXPECT_FALSE(parse_ocr_line(R"({"type":"start"})", "t")->terminal);
}

// A signal status prints its number with the name. Only 9 and 15 are covered here.
TEST(ExitStatus, TextForCodesAndSignals) {
  EXPECT_EQ(qm::proc::format_exit_status({false, 0}), "exit code: 0");
  EXPECT_EQ(qm::proc::format_exit_status({false, 3}), "exit code: 3");
  EXPECT_EQ(qm::proc::format_exit_status({true, 9}), "signal: 9 (SIGKILL)");
  EXPECT_EQ(qm::proc::format_exit_status({true, 15}), "signal: 15 (SIGTERM)");
}
