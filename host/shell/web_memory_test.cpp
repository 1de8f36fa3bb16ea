#include "host/shell/web_memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mirl::shell {
namespace {

struct PolicyCase {
  const char* name;
  WebMemoryPolicy policy;
};

// WebKit ignores, with only a logged assertion, a threshold that does not fit the others in
// force; reading every value back shows that none was dropped.
class MemoryPressureSettingsTest : public testing::TestWithParam<PolicyCase> {};

TEST_P(MemoryPressureSettingsTest, KeepsEveryValueOfThePolicy) {
  const auto& policy = GetParam().policy;
  const auto settings = make_memory_pressure_settings(policy);
  EXPECT_EQ(webkit_memory_pressure_settings_get_memory_limit(settings.get()), policy.limit_mib);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_conservative_threshold(settings.get()),
                   policy.conservative);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_strict_threshold(settings.get()),
                   policy.strict);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_poll_interval(settings.get()),
                   policy.poll_seconds);
}

INSTANTIATE_TEST_SUITE_P(Policies, MemoryPressureSettingsTest,
                         testing::Values(PolicyCase{"app", web_memory},
                                         // Both fractions above WebKit's default strict one.
                                         PolicyCase{"high", {800, 0.6, 0.8, 5.0}},
                                         // Both below its default conservative one.
                                         PolicyCase{"low", {2000, 0.1, 0.2, 30.0}}),
                         [](const testing::TestParamInfo<PolicyCase>& info) {
                           return std::string(info.param.name);
                         });

// A misspelt property would only be logged when the context is made, and making one needs a
// display, so the class is asked instead.
TEST(WebContextTest, HasTheWritablePropertyThePolicyIsGivenIn) {
  const std::unique_ptr<void, decltype(&g_type_class_unref)> context_class(
      g_type_class_ref(WEBKIT_TYPE_WEB_CONTEXT), g_type_class_unref);
  const GParamSpec* property = g_object_class_find_property(
      static_cast<GObjectClass*>(context_class.get()), memory_pressure_property);
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->value_type, WEBKIT_TYPE_MEMORY_PRESSURE_SETTINGS);
  EXPECT_TRUE((property->flags & G_PARAM_WRITABLE) != 0);
}

// What the user had set before, for every variable, and what each should hold after.
struct EnvironmentCase {
  const char* name;
  const char* before;  // nullptr: not set
  const char* after;   // nullptr: the app's value
};

class WebProcessEnvironmentTest : public testing::TestWithParam<EnvironmentCase> {
 protected:
  void TearDown() override {
    for (const auto& variable : web_process_variables) g_unsetenv(variable.name);
    for (const auto& variable : software_gl_variables) g_unsetenv(variable.name);
    g_unsetenv(software_compositing_variable.name);
  }
};

TEST_P(WebProcessEnvironmentTest, SetsEachVariableOnlyWhereTheUserDidNot) {
  const auto& param = GetParam();
  for (const auto& variable : web_process_variables) {
    if (param.before == nullptr) {
      g_unsetenv(variable.name);
    } else {
      g_setenv(variable.name, param.before, TRUE);
    }
  }
  choose_web_process_environment();
  for (const auto& variable : web_process_variables) {
    const char* value = g_getenv(variable.name);
    ASSERT_NE(value, nullptr) << variable.name;
    EXPECT_STREQ(value, param.after == nullptr ? variable.value : param.after) << variable.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Environments, WebProcessEnvironmentTest,
                         testing::Values(EnvironmentCase{"unset", nullptr, nullptr},
                                         EnvironmentCase{"chosen", "7", "7"},
                                         // Set but empty is still the user's choice.
                                         EnvironmentCase{"empty", "", ""}),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) {
                           return std::string(info.param.name);
                         });

// A folder of graphics devices made for one case, removed after it.
class GraphicsDevices {
 public:
  explicit GraphicsDevices(std::initializer_list<const char*> names)
      : folder_(made_folder().get()) {
    for (const char* name : names) std::ofstream(folder_ / name).put('\n');
  }
  GraphicsDevices(const GraphicsDevices&) = delete;
  GraphicsDevices& operator=(const GraphicsDevices&) = delete;
  ~GraphicsDevices() { std::filesystem::remove_all(folder_); }

  [[nodiscard]] std::string path() const { return folder_.string(); }

 private:
  static CharPtr made_folder() {
    CharPtr folder(g_dir_make_tmp("mirl-dri-XXXXXX", nullptr));
    if (!folder) throw std::runtime_error("no temporary folder");
    return folder;
  }

  std::filesystem::path folder_;
};

TEST(RenderNodeTest, IsFoundOnlyWhereTheFolderListsOne) {
  const struct {
    std::initializer_list<const char*> names;
    bool found;
  } cases[] = {
      {{}, false},
      // A display controller without rendering, as a virtual machine's plain framebuffer has.
      {{"card0"}, false},
      {{"card0", "renderD128"}, true},
      {{"renderD129"}, true},
      {{"by-path"}, false},
  };
  for (const auto& each : cases) {
    const GraphicsDevices devices(each.names);
    EXPECT_EQ(has_render_node(devices.path().c_str()), each.found) << devices.path();
  }
  EXPECT_FALSE(has_render_node("/nonexistent/mirl/dri"));
}

// Without a render node the page's layers are painted on the CPU, on the main thread, unless the
// user chose how WebKit paints; with one, WebKit's own choice stands.
TEST(SoftwareGlTest, PaintsOnTheCpuOnlyWithoutARenderNodeAndUnlessTheUserChose) {
  const auto& [painting, threads] = software_gl_variables;
  // Before and after, painting then threads; nullptr: not set.
  const struct {
    bool render_node;
    std::array<const char*, 2> before;
    std::array<const char*, 2> after;
  } cases[] = {
      {false, {nullptr, nullptr}, {painting.value, threads.value}},
      {true, {nullptr, nullptr}, {nullptr, nullptr}},
      // GPU painting the user asked for gets no painting threads taken away.
      {false, {"0", nullptr}, {"0", nullptr}},
      {false, {nullptr, "3"}, {painting.value, "3"}},
      {true, {"1", "3"}, {"1", "3"}},
  };
  for (const auto& each : cases) {
    for (std::size_t i = 0; i < software_gl_variables.size(); ++i) {
      if (each.before.at(i) == nullptr) {
        g_unsetenv(software_gl_variables.at(i).name);
      } else {
        g_setenv(software_gl_variables.at(i).name, each.before.at(i), TRUE);
      }
    }
    choose_web_process_environment(each.render_node);
    for (std::size_t i = 0; i < software_gl_variables.size(); ++i) {
      const char* name = software_gl_variables.at(i).name;
      const char* value = g_getenv(name);
      const char* expected = each.after.at(i);
      if (expected == nullptr) {
        EXPECT_EQ(value, nullptr) << name << ", render node " << each.render_node;
      } else {
        ASSERT_NE(value, nullptr) << name << ", render node " << each.render_node;
        EXPECT_STREQ(value, expected) << name << ", render node " << each.render_node;
      }
    }
  }
  for (const auto& variable : software_gl_variables) g_unsetenv(variable.name);
  for (const auto& variable : web_process_variables) g_unsetenv(variable.name);
  g_unsetenv(software_compositing_variable.name);
}

// Without a render node WebKit draws without compositing, unless the user chose either way.
TEST(SoftwareGlTest, DrawsWithoutCompositingOnlyWithoutARenderNodeAndUnlessTheUserChose) {
  const char* disabled = software_compositing_variable.name;
  // Before: the two switches as the user set them; after: the disabling one; nullptr: not set.
  const struct {
    bool render_node;
    const char* disabled_before;
    const char* forced_before;
    const char* disabled_after;
  } cases[] = {
      {false, nullptr, nullptr, software_compositing_variable.value},
      {true, nullptr, nullptr, nullptr},
      {false, "0", nullptr, "0"},
      {false, nullptr, "1", nullptr},
      {true, "1", nullptr, "1"},
  };
  const auto set = [](const char* name, const char* value) {
    if (value == nullptr) {
      g_unsetenv(name);
    } else {
      g_setenv(name, value, TRUE);
    }
  };
  for (const auto& each : cases) {
    set(disabled, each.disabled_before);
    set(forced_compositing_name, each.forced_before);
    choose_web_process_environment(each.render_node);
    const char* value = g_getenv(disabled);
    if (each.disabled_after == nullptr) {
      EXPECT_EQ(value, nullptr) << "render node " << each.render_node;
    } else {
      ASSERT_NE(value, nullptr) << "render node " << each.render_node;
      EXPECT_STREQ(value, each.disabled_after) << "render node " << each.render_node;
    }
  }
  g_unsetenv(disabled);
  g_unsetenv(forced_compositing_name);
  for (const auto& variable : software_gl_variables) g_unsetenv(variable.name);
  for (const auto& variable : web_process_variables) g_unsetenv(variable.name);
}

struct FileClose {
  void operator()(std::FILE* file) const {
    std::fclose(file);  // NOLINT(cppcoreguidelines-owning-memory): the unique_ptr is the owner
  }
};

// The arenas malloc holds now, as its own report lists them.
std::size_t malloc_arena_count() {
  char* text = nullptr;
  std::size_t size = 0;
  {
    // The text is complete once the stream is closed.
    const std::unique_ptr<std::FILE, FileClose> stream(open_memstream(&text, &size));
    if (!stream) return 0;
    malloc_info(0, stream.get());
  }
  const std::unique_ptr<char, decltype(&std::free)> owned(text, std::free);
  std::size_t count = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; at += 1) count += 1;
  return count;
}

// Threads that each allocate while all are alive, so that none can take over an arena another
// left, and the number of arenas malloc then holds.
std::size_t arenas_after_busy_threads(std::size_t threads) {
  std::latch allocated(static_cast<std::ptrdiff_t>(threads) + 1);
  std::latch counted(1);
  // Each block is kept where the counting thread sees it, so the allocation is not optimised away.
  std::vector<std::unique_ptr<char[]>> blocks(threads);
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (auto& block : blocks) {
    workers.emplace_back([&allocated, &counted, &block] {
      block = std::make_unique<char[]>(4096);
      allocated.count_down();
      counted.wait();
    });
  }
  allocated.arrive_and_wait();
  const std::size_t count = malloc_arena_count();
  counted.count_down();
  return count;
}

constexpr std::size_t busy_threads = 6;

// malloc takes an arena limit only before its first thread arena, so each case runs in a fresh
// process of its own.
class HostMallocTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A limit the user gave at start is glibc's own, and then there is nothing to check here.
    if (std::getenv("MALLOC_ARENA_MAX") != nullptr) GTEST_SKIP() << "MALLOC_ARENA_MAX is set";
  }
};

TEST_F(HostMallocTest, KeepsTheHostToTheAppsArenas) {
  EXPECT_EXIT(
      {
        choose_web_process_environment();
        std::exit(arenas_after_busy_threads(busy_threads) <= malloc_arenas ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The user's variable set after glibc started stands for one it read at start: left alone, the
// busy threads get an arena each.
TEST_F(HostMallocTest, LeavesTheHostsMallocAloneWhereTheUserChose) {
  EXPECT_EXIT(
      {
        g_setenv("MALLOC_ARENA_MAX", "8", TRUE);
        choose_web_process_environment();
        std::exit(arenas_after_busy_threads(busy_threads) == busy_threads + 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mirl::shell
