// OCR lookups, the probe, and each book's output files, on temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands/ocr/ocr_locate.h"
#include "commands/ocr/ocr_probe.h"
#include "ocr_test_support.h"

namespace {

using namespace qmtest;
using qm::ocr::OcrEnv;

// The data folder sits under the temp dir, and getenv reports every variable as unset, so no host
// variable can steer a lookup. The resource folder, dev folders and version check are not set
// here.
OcrEnv base_env(const TempDir& dir) {
  OcrEnv env;
  env.data_dir = dir / "data";
  env.getenv = [](const char*) { return std::optional<std::string>(); };
  return env;
}

// Gives the owner read, write and execute, so lookups that want an executable file accept the
// script. The default body just exits 0.
void make_executable(const fs::path& p, const std::string& body = "#!/bin/sh\nexit 0\n") {
  write_file(p, body);
  fs::permissions(p, fs::perms::owner_all);
}

// The rows show the lookup order. First comes the file named by the environment variable, then
// resources' ocr/python.exe, then ocr/python, then the path in ocr.json. After that come "python"
// and "python3" by version check, then the dev interpreter, and otherwise nothing. A config path
// to a missing file, or a non-string entry, falls through to "python".
TEST(OcrLocate, PythonLookupOrder) {
  TempDir dir;
  const fs::path env_py = dir / "env/python", res = dir / "res", cfg_py = dir / "cfg/python3", dev_py = dir / "dev/py";
  struct Case {
    std::string name;
    bool env_set, env_exists, res_exe, res_plain, cfg, cfg_exists, cfg_number, python_ok, python3_ok, dev;
    std::string expected;
  } cases[] = {
      {"env wins over ocr.json", true, true, true, true, true, true, false, true, true, true, env_py.string()},
      {"missing env file falls through", true, false, true, true, true, true, false, true, true, true,
       (res / "ocr/python.exe").string()},
      {"resource python", false, false, false, true, true, true, false, true, true, true, (res / "ocr/python").string()},
      {"ocr.json", false, false, false, false, true, true, false, true, true, true, cfg_py.string()},
      {"ocr.json missing file", false, false, false, false, true, false, false, true, true, true, "python"},
      {"ocr.json number", false, false, false, false, true, true, true, true, true, true, "python"},
      {"python -V fails", false, false, false, false, false, false, false, false, true, true, "python3"},
      {"dev interpreter", false, false, false, false, false, false, false, false, false, true, dev_py.string()},
      {"nothing", false, false, false, false, false, false, false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    // Wiping and recreating the folder for each row keeps files from an earlier row from
    // satisfying a later one.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    OcrEnv env = base_env(dir);
    env.resource_dir = res;
    if (c.env_set) {
      std::string value = env_py.string();
      // Only QUILLMAR_PYTHON answers, and it names env_py. That file exists only when env_exists
      // is set, so the second row shows that a set but absent path falls through.
      env.getenv = [value](const char* n) {
        return std::string(n) == "QUILLMAR_PYTHON" ? std::optional<std::string>(value) : std::nullopt;
      };
    }
    if (c.env_exists) make_executable(env_py);
    if (c.res_exe) make_executable(res / "ocr/python.exe");
    if (c.res_plain) make_executable(res / "ocr/python");
    if (c.cfg) {
      // A numeric "python" entry is written as raw JSON, so the test can show that a non-string
      // value is skipped rather than used.
      write_file(env.data_dir / "ocr.json",
                 c.cfg_number ? R"({"python": 3})" : nlohmann::json{{"python", cfg_py.string()}}.dump());
    }
    if (c.cfg_exists) make_executable(cfg_py);
    std::vector<std::string> asked;
    // The version check is faked. python_ok answers for "python" and python3_ok for every other
    // command, which is how the "python -V fails" row reaches "python3".
    env.version_ok = [&](const std::string& cmd) {
      asked.push_back(cmd);
      return cmd == "python" ? c.python_ok : c.python3_ok;
    };
    // dev_py is named in every row but only counts in rows that create the file.
    env.dev_python = dev_py;
    if (c.dev) make_executable(dev_py);
    EXPECT_EQ(qm::ocr::locate_python(env).value_or(""), c.expected) << c.name;
  }
}

// Uses the env's real version check. PATH holds only a python that exits 1 and a python3 that
// exits 0 only when its first argument is -V, so the answer "python3" must come from running it by
// name through PATH.
TEST(OcrLocate, VersionCheckRunsThroughPath) {
  TempDir dir;
  make_executable(dir / "bin/python", "#!/bin/sh\nexit 1\n");
  make_executable(dir / "bin/python3", "#!/bin/sh\n[ \"$1\" = -V ] && exit 0\nexit 5\n");
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir / "bin").c_str(), 1);
  // host_env supplies the real version check. Every other candidate source is then cleared or
  // redirected, so only the two PATH entries remain.
  OcrEnv env = qm::ocr::host_env(nullptr);
  env.getenv = [](const char*) { return std::optional<std::string>(); };
  env.resource_dir.reset();
  env.data_dir = dir / "data";
  env.dev_python.reset();
  EXPECT_EQ(qm::ocr::locate_python(env).value_or(""), "python3");
  // EXPECT_EQ records a failure without returning, so this restore of PATH runs either way.
  setenv("PATH", old_path.c_str(), 1);
}

// With no script the lookup is empty. The dev folder's copy is found next, and once resources has
// a copy, it wins over the dev folder.
TEST(OcrLocate, ScriptFromResourcesThenDevelopmentFolder) {
  TempDir dir;
  OcrEnv env = base_env(dir);
  env.resource_dir = dir / "res";
  env.dev_source_dir = dir / "src";
  EXPECT_FALSE(qm::ocr::locate_ocr_script(env));
  write_file(dir / "src/ocr/ocr_pipeline.py", "");
  EXPECT_EQ(*qm::ocr::locate_ocr_script(env), dir / "src/ocr/ocr_pipeline.py");
  write_file(dir / "res/ocr/ocr_pipeline.py", "");
  EXPECT_EQ(*qm::ocr::locate_ocr_script(env), dir / "res/ocr/ocr_pipeline.py");
}

TEST(OcrOutput, PathAndDiscardTable) {
  TempDir dir;
  OcrEnv env = base_env(dir);
  const fs::path out = env.data_dir / "ocr";

  // The first lookup finds nothing but still creates data/ocr, as the next line checks.
  EXPECT_FALSE(qm::ocr::output_path_if_done(env, "bk1"));
  EXPECT_TRUE(fs::is_directory(out)) << "the output folder is made on the way";

  // With the PDF and its .pdf.json side file both present, the lookup returns the PDF path and
  // discarding removes both files.
  write_file(out / "bk1.pdf", "pdf");
  write_file(out / "bk1.pdf.json", "{}");
  EXPECT_EQ(qm::ocr::output_path_if_done(env, "bk1").value_or(""), (out / "bk1.pdf").string());
  EXPECT_TRUE(qm::ocr::discard_output(env, "bk1"));
  EXPECT_FALSE(fs::exists(out / "bk1.pdf"));
  EXPECT_FALSE(fs::exists(out / "bk1.pdf.json"));

  // With only the side file present, discard returns false because no PDF is removed, yet it still
  // deletes the side file.
  write_file(out / "bk2.pdf.json", "{}");
  EXPECT_FALSE(qm::ocr::discard_output(env, "bk2"));
  EXPECT_FALSE(fs::exists(out / "bk2.pdf.json"));

  TempDir untouched;
  OcrEnv clean = base_env(untouched);
  write_file(untouched / "x.pdf", "keep");
  // The refused ids are empty or dot names, or contain a slash, backslash, colon, newline or NUL.
  // The NUL id is built with an explicit length of 3, because a plain literal would end at the
  // zero.
  for (const std::string& bad : std::vector<std::string>{"..", ".", "", "a\\b", "a/b", "a:b", "a\nb",
                                                          std::string("a\0b", 3), "../x"}) {
    EXPECT_FALSE(qm::ocr::output_path_if_done(clean, bad)) << bad;
    EXPECT_FALSE(qm::ocr::discard_output(clean, bad)) << bad;
  }
  // A refused id must not even create the data folder, and a file beside it must keep its
  // contents.
  EXPECT_FALSE(fs::exists(clean.data_dir)) << "refused ids touch nothing";
  EXPECT_EQ(read_file(untouched / "x.pdf"), "keep");
}

// The arguments are interpreter path, script path, stdout and stderr. paddle wins when both
// engines are true, non-boolean flags count as off, and a non-string version becomes "". A stray
// brace line fails the reply even though a later line parses. The stderr detail keeps 160 bytes,
// extended to a whole character: 159 x's plus the 3-byte 中 keeps 162 bytes.
TEST(OcrProbe, ReplyTable) {
  // Its 500 bytes give a detail of exactly the first 160.
  const std::string long_err(500, 'e');
  struct Case {
    std::string out, err, expected;
  } cases[] = {
      {"loading engines...\n{\"engines\":{\"paddle\":false,\"tesseract\":true},\"python\":\"3.11.9\"}\n", "",
       R"({"available":true,"engine":"tesseract","python":"/py","version":"3.11.9","detail":"引擎 tesseract 可用","script":"/s.py"})"},
      {"{\"engines\":{\"paddle\":true,\"tesseract\":true},\"python\":\"3.12\"}\n", "",
       R"({"available":true,"engine":"paddle","python":"/py","version":"3.12","detail":"引擎 paddle 可用","script":"/s.py"})"},
      {"{\"engines\":{\"paddle\":\"true\",\"tesseract\":1},\"python\":3}\n", "",
       R"({"available":false,"engine":"none","python":"/py","version":"","detail":"已找到 Python，但没有 OCR 引擎：pip install paddlepaddle paddleocr","script":"/s.py"})"},
      {"  {broken\n{\"engines\":{\"tesseract\":true}}\n", "Traceback",
       R"({"available":false,"engine":"none","python":"/py","version":"","detail":"探测脚本无有效输出：Traceback","script":"/s.py"})"},
      {"", long_err,
       R"({"available":false,"engine":"none","python":"/py","version":"","detail":"探测脚本无有效输出：)" +
           long_err.substr(0, 160) + R"(","script":"/s.py"})"},
      {"", std::string(159, 'x') + "中文",
       R"({"available":false,"engine":"none","python":"/py","version":"","detail":"探测脚本无有效输出：)" +
           std::string(159, 'x') + R"(中","script":"/s.py"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qm::ocr::probe_reply_from_output("/py", "/s.py", c.out, c.err).dump(), c.expected) << c.out;
  }
}

// Resources point at the fixture folder, whose ocr_pipeline.py acts out the file named in
// FAKE_OCR_PROBE_SCENARIO. QUILLMAR_PYTHON pins the interpreter to /usr/bin/python3.
class OcrProbeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    env = base_env(dir);
    env.resource_dir = fs::path(QM_SOURCE_DIR) / "tests/fixtures/ocr-res";
    env.getenv = [](const char* n) {
      return std::string(n) == "QUILLMAR_PYTHON" ? std::optional<std::string>("/usr/bin/python3") : std::nullopt;
    };
    setenv("FAKE_OCR_PROBE_SCENARIO", (dir / "probe.txt").c_str(), 1);
  }
  TempDir dir;
  OcrEnv env;
};

TEST_F(OcrProbeRun, RunsTheScriptWithProbe) {
  // A 200000-byte stderr flood and exit code 7 still give an available reply built from the JSON
  // line.
  write_file(dir / "probe.txt", "#!stderr 200000\n{\"engines\":{\"tesseract\":true},\"python\":\"3.11.2\"}\n#!exit 7\n");
  auto reply = qm::ocr::run_probe(env);
  EXPECT_EQ(reply["available"], true);
  EXPECT_EQ(reply["python"], "/usr/bin/python3");
  EXPECT_EQ(reply["version"], "3.11.2");
  EXPECT_EQ(reply["script"], (*env.resource_dir / "ocr/ocr_pipeline.py").string());
}

TEST_F(OcrProbeRun, HungScriptTimesOut) {
  write_file(dir / "probe.txt", "#!stderr-text still importing\n#!hang\n");
  auto started = std::chrono::steady_clock::now();
  // The timeout is 2 seconds. The 8-second bound leaves room to end the hung child, and the detail
  // carries the stderr written before the hang.
  auto reply = qm::ocr::run_probe(env, std::chrono::seconds(2));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  EXPECT_EQ(reply["detail"], "探测脚本无有效输出：still importing");
}

TEST_F(OcrProbeRun, FailureRows) {
  auto bad = env;
  // Every variable names the empty scenario file, which is not executable. The spawn error text
  // lands in detail, and that path is reported as python.
  bad.getenv = [this](const char*) { return std::optional<std::string>((dir / "probe.txt").string()); };
  write_file(dir / "probe.txt", "");
  auto reply = qm::ocr::run_probe(bad);
  EXPECT_EQ(reply["detail"], "无法启动 Python：Permission denied");
  EXPECT_EQ(reply["python"], (dir / "probe.txt").string());

  auto none = env;
  // With no interpreter, python is "" but the script path is still filled in, because the script
  // was found first.
  none.getenv = [](const char*) { return std::optional<std::string>(); };
  reply = qm::ocr::run_probe(none);
  EXPECT_EQ(reply.dump(), R"({"available":false,"engine":"none","python":"","version":"","detail":"未找到 Python 解释器：可设置环境变量 QUILLMAR_PYTHON","script":")" +
                              (*env.resource_dir / "ocr/ocr_pipeline.py").string() + R"("})");
  auto no_script = env;
  // With no script, both paths are empty even though an interpreter is configured, so the script
  // check runs before the interpreter lookup.
  no_script.resource_dir = dir / "nothing";
  EXPECT_EQ(qm::ocr::run_probe(no_script).dump(),
            R"({"available":false,"engine":"none","python":"","version":"","detail":"找不到 ocr_pipeline.py（打包资源缺失）","script":""})");
}

}  // namespace
