// The calculation as one call on values: what goes in is not touched, what
// comes out does not depend on what else the process calculated, a cancel
// stops it, and the document wrapper keeps its results when a calculation
// is refused or cancelled.
#include "solver/calculate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "indicators/average_transmittance.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "solver/calc_driver.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

// A model checked and prepared as the main window leaves it before the
// calculation.
struct Prepared {
  ModelState st;
  MainFormState form;
};

void prepare(Prepared& p, const char* pitch) {
  model_check(p.st, p.form);
  p.form.Edit3 = pitch;
  p.form.Edit4 = "1";
  p.form.Edit5 = "1";
  average_transmittance_step(p.st, p.form);
}

void t_junction(Prepared& p) {
  test::set_test_materials(p.st);
  test::build_t_junction(p.st, p.form);
  prepare(p, "3.4");
}

void corner(Prepared& p) {
  test::set_test_materials(p.st);
  test::build_corner(p.st, p.form);
  prepare(p, "3.0");
}

// The figures of a result as raw bytes: the temperatures in 32 and 64 bits
// and the balance, so that "the same" means bit for bit.
std::vector<unsigned char> fingerprint(const CalcResult& r) {
  std::vector<unsigned char> out;
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
  };
  put(&r.mesh.nnode, sizeof r.mesh.nnode);
  put(r.solution.tem.data(), sizeof(float) * static_cast<size_t>(r.mesh.nnode));
  put(r.solution.theta.data(), sizeof(double) * r.solution.theta.size());
  put(&r.indicators.balance64[0][0], sizeof r.indicators.balance64);
  put(&r.indicators.k_eff64, sizeof r.indicators.k_eff64);
  put(&r.indicators.beta_l64, sizeof r.indicators.beta_l64);
  return out;
}

// The fingerprint of a calculation made in a process of its own.
std::vector<unsigned char> fingerprint_in_child(const CalcInput& in, const CalcSettings& settings) {
  int fd[2];
  if (pipe(fd) != 0) ADD_FAILURE() << "pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    const std::vector<unsigned char> f = fingerprint(calculate(in, settings));
    size_t done = 0;
    while (done < f.size()) {
      const ssize_t n = write(fd[1], f.data() + done, f.size() - done);
      if (n <= 0) _exit(2);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fd[1]);
  std::vector<unsigned char> f;
  unsigned char buf[65536];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) f.insert(f.end(), buf, buf + n);
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return f;
}

TEST(Calculate, LeavesItsInputAndGivesTheFiguresOfTheDocumentRoad) {
  Prepared p;
  t_junction(p);
  const CalcInput in = calc_input_of(p.st);
  const CalcInput copy = in;
  const CalcResult r = calculate(in, CalcSettings{});
  ASSERT_TRUE(r.solution.converged);
  EXPECT_TRUE(r.balance_given && r.k_eff_given && r.beta_given);
  EXPECT_FALSE(r.refusal);
  // The input value is as it was.
  EXPECT_EQ(0, std::memcmp(in.model.xl.data(), copy.model.xl.data(), sizeof(float) * in.model.xl.size()));
  EXPECT_EQ(in.checked.ka, copy.checked.ka);
  // The document road gives the same figures, bit for bit.
  runQZ2D(p.st);
  ASSERT_EQ(p.st.mesh.nnode, r.mesh.nnode);
  EXPECT_EQ(0, std::memcmp(p.st.solution.tem.data(), r.solution.tem.data(), sizeof(float) * r.mesh.nnode));
  EXPECT_EQ(p.st.indicators.k_eff64, r.indicators.k_eff64);
  EXPECT_EQ(p.st.indicators.beta_l64, r.indicators.beta_l64);
}

TEST(Calculate, TwoModelsInOneProcessAsInTwoProcesses) {
  Prepared a, b;
  t_junction(a);
  corner(b);
  const CalcInput ia = calc_input_of(a.st), ib = calc_input_of(b.st);
  CalcSettings fine;
  fine.refine = 2;
  const std::vector<unsigned char> alone_a = fingerprint_in_child(ia, fine);
  const std::vector<unsigned char> alone_b = fingerprint_in_child(ib, CalcSettings{});
  ASSERT_FALSE(alone_a.empty());
  ASSERT_FALSE(alone_b.empty());

  // One after the other, then side by side on two threads.
  EXPECT_EQ(alone_b, fingerprint(calculate(ib, CalcSettings{})));
  EXPECT_EQ(alone_a, fingerprint(calculate(ia, fine)));
  std::vector<unsigned char> threaded_a, threaded_b;
  std::thread ta([&] { threaded_a = fingerprint(calculate(ia, fine)); });
  std::thread tb([&] { threaded_b = fingerprint(calculate(ib, CalcSettings{})); });
  ta.join();
  tb.join();
  EXPECT_EQ(alone_a, threaded_a);
  EXPECT_EQ(alone_b, threaded_b);
}

TEST(Calculate, CancelStopsAtTheNextIterationAndTheDocumentKeepsItsResults) {
  Prepared p;
  t_junction(p);
  runQZ2D(p.st);
  ASSERT_TRUE(p.st.solution.converged);
  const std::vector<float> tem(p.st.solution.tem.data(), p.st.solution.tem.data() + p.st.mesh.nnode);
  const double k = p.st.indicators.k_eff64;
  const int nnode = p.st.mesh.nnode;

  std::atomic<bool> cancel{false};
  int iterations_after_cancel = 0;
  p.st.cb.progress = [&](int) {
    if (cancel.load()) ++iterations_after_cancel;
    cancel = true;  // cancelled during the first iteration
  };
  p.st.refine = 4;
  CalcOptions options;
  options.cancel = &cancel;
  EXPECT_THROW(runQZ2D(p.st, options), CalcCancelled);
  EXPECT_EQ(iterations_after_cancel, 0);
  ASSERT_EQ(p.st.mesh.nnode, nnode);
  EXPECT_EQ(0, std::memcmp(p.st.solution.tem.data(), tem.data(), sizeof(float) * tem.size()));
  EXPECT_EQ(p.st.indicators.k_eff64, k);
  EXPECT_TRUE(p.st.solution.converged);
}

TEST(Calculate, RefusalsBeforeTheCalculationLeaveTheDocument) {
  struct Case {
    const char* name;
    void (*spoil)(ModelState&);
  };
  const Case cases[] = {
      {"negative material value", [](ModelState& st) { st.mat_rows[1].value = "-1"; }},
      {"text that is no number", [](ModelState& st) { st.mat_rows[2].value = "abc"; }},
      {"zero column width", [](ModelState& st) { st.input.xl[1] = 0.0f; }},
      {"too little memory", [](ModelState& st) { st.cb.available_memory = [] { return uint64_t{1000}; }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p;
    t_junction(p);
    runQZ2D(p.st);
    ASSERT_TRUE(p.st.solution.converged);
    const double k = p.st.indicators.k_eff64;
    const int nnode = p.st.mesh.nnode;
    const float t0 = p.st.solution.tem[0];
    c.spoil(p.st);
    p.st.refine = 2;
    EXPECT_ANY_THROW(runQZ2D(p.st));
    EXPECT_EQ(p.st.mesh.nnode, nnode);
    EXPECT_EQ(p.st.solution.tem[0], t0);
    EXPECT_EQ(p.st.indicators.k_eff64, k);
  }
}

TEST(Calculate, EqualTemperaturesGiveTheBalanceButNoCoefficients) {
  Prepared p;
  t_junction(p);
  runQZ2D(p.st);
  const double k_before = p.st.indicators.k_eff64;
  CalcInput in = calc_input_of(p.st);
  in.model.t_out = in.model.t_in;
  const CalcResult r = calculate(in, CalcSettings{});
  EXPECT_TRUE(r.balance_given);
  EXPECT_FALSE(r.k_eff_given);
  ASSERT_TRUE(r.refusal);
  EXPECT_THROW(std::rethrow_exception(r.refusal), UserError);
  // The document keeps the K of the calculation before, as the windows
  // always did.
  p.st.input.t_out = p.st.input.t_in;
  EXPECT_THROW(runQZ2D(p.st), UserError);
  EXPECT_EQ(p.st.indicators.k_eff64, k_before);
  EXPECT_TRUE(p.st.solution.converged);
}

}  // namespace
}  // namespace qz1
