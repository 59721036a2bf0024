/*
 * Creates, releases and prints the arrays that the model and the calculation work on, and opens
 * the text files the printouts go to. The alloc functions pass through two templates that check
 * the extents, build zeroed or default storage and turn a failed allocation into
 * out_of_memory_stop, so callers need no error path for it. Creation and release both log to the
 * shared debug_file, which stays null until open_debug_file succeeds, so arrays made earlier leave
 * no trace there. The message handler is shared state too and has to be installed before the first
 * allocation that could fail.
 */
#include "model/matrix_qz1.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace qz1 {

std::FILE* debug_file = nullptr;

namespace {

// The static is built on first use, so a handler can be set even during the start-up of other
// units. The reference lets the setter replace it in place.
OutOfMemoryHandler& oom_handler() {
  static OutOfMemoryHandler h = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
  return h;
}

// Has to run before the casts to unsigned types: -1 would become a huge size and be reported as
// lack of memory. Zero passes and gives an empty array.
void check_extent(int n, const char* name) {
  if (n < 0) throw std::invalid_argument(std::string("negative extent ") + std::to_string(n) + " for array " + name);
}

void log_line(const char* helper, const char* name) {
  if (debug_on && debug_file) std::fprintf(debug_file, "%s %s \n", helper, name);
}

template <class T>
void create_2d(int a, int b, Array2D<T>& arr, const char* name, const char* helper) {
  check_extent(a, name);
  check_extent(b, name);
  try {
    // Tested in 64 bits, because the product inside create could wrap where size_t has 32: 65536 ×
    // 65536 would become 0 and yield an empty block with large extents.
    if (static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b) >
        std::numeric_limits<size_t>::max() / sizeof(T))
      throw std::bad_alloc();
    arr.create(a, b);
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  } catch (const std::length_error&) {
    out_of_memory_stop();
  }
  log_line(helper, name);
}

template <class T>
void create_1d(int n, Array1D<T>& arr, const char* name, const char* helper, const T& init) {
  check_extent(n, name);
  try {
    // The new vector is complete before the swap, so earlier contents are dropped whole and no old
    // value survives, even when the size is unchanged.
    std::vector<T> nv(static_cast<size_t>(n), init);
    arr.vec().swap(nv);
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  } catch (const std::length_error&) {
    out_of_memory_stop();
  }
  log_line(helper, name);
}

template <class T>
void release_1d(Array1D<T>& arr, const char* name, const char* helper) {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<T>().swap(arr.vec());
  log_line(helper, name);
}

template <class T, class Put>
void dump_2d(int a, int b, const char* name, const Array2D<T>& v, std::FILE* f, Put put) {
  if (!f) return;
  std::fprintf(f, "%s \n", name);
  // Each printed line is one row j with the columns i across it, so the inner loop moves over the
  // first index. The caller's a and b must not exceed the array's extents.
  for (int j = 0; j < b; ++j) {
    std::fprintf(f, "%5d", j);
    for (int i = 0; i < a; ++i) put(f, v[i][j]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n");
}

}  // namespace

#if defined(_WIN32)

std::FILE* open_text_file(const char* path) {
  return std::fopen(path, "wt");
}

#else

namespace {

// The stream behind a text-mode file: '\n' goes out as CR LF.
ssize_t crlf_write(void* cookie, const char* buf, size_t size) {
  auto* out = static_cast<std::FILE*>(cookie);
  // Counts the bytes taken from buf, not those sent out: for "ab\nc" the file receives 5 bytes,
  // but the result is 4, as the stream expects.
  size_t done = 0;
  while (done < size) {
    const void* nl = std::memchr(buf + done, '\n', size - done);
    const size_t run = nl ? static_cast<size_t>(static_cast<const char*>(nl) - (buf + done)) : size - done;
    if (run > 0 && std::fwrite(buf + done, 1, run, out) != run) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += run;
    if (!nl) break;
    if (std::fwrite("\r\n", 1, 2, out) != 2) return done > 0 ? static_cast<ssize_t>(done) : -1;
    ++done;
  }
  return static_cast<ssize_t>(done);
}

int crlf_close(void* cookie) {
  // Closing the outer stream has to close the binary one as well, since nobody else holds it.
  return std::fclose(static_cast<std::FILE*>(cookie));
}

}  // namespace

std::FILE* open_text_file(const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return nullptr;
  cookie_io_functions_t io{};
  io.write = crlf_write;
  io.close = crlf_close;
  std::FILE* f = fopencookie(out, "w", io);
  // Once fopencookie succeeds, f owns out through crlf_close; only on failure must it be closed
  // here.
  if (!f) std::fclose(out);
  return f;
}

#endif

bool open_debug_file(const char* path) {
  if (!debug_on) return true;
  // Opened before the old file is closed, so a failure leaves the current debug file in use.
  std::FILE* f = open_text_file(path);
  if (!f) return false;
  if (debug_file) std::fclose(debug_file);
  debug_file = f;
  return true;
}

void set_out_of_memory_handler(OutOfMemoryHandler handler) {
  oom_handler() = std::move(handler);
}

void out_of_memory_stop() {
  // An empty handler is skipped, as calling it would throw; the process still ends.
  if (oom_handler()) oom_handler()("メモリ確保失敗");
  std::exit(-1);
}

void alloc_char_2D(int a, int b, Array2D<int8_t>& arr, const char* name) {
  create_2d(a, b, arr, name, "alloc_char_2D");
}
void alloc_int_2D(int a, int b, Array2D<int32_t>& arr, const char* name) {
  create_2d(a, b, arr, name, "alloc_int_2D");
}
void alloc_float_2D(int a, int b, Array2D<float>& arr, const char* name) {
  create_2d(a, b, arr, name, "alloc_float_2D");
}
void alloc_int_1D(int n, Array1D<int32_t>& arr, const char* name) {
  create_1d(n, arr, name, "alloc_int_1D", 0);
}
void alloc_float_1D(int n, Array1D<float>& arr, const char* name) {
  create_1d(n, arr, name, "alloc_float_1D", 0.0f);
}
void alloc_w_section_1D(int n, Array1D<w_section>& arr, const char* name) {
  create_1d(n, arr, name, "alloc_w_section_1D", w_section{});
}

void de_alloc_int_1D(Array1D<int32_t>& arr, const char* name) {
  release_1d(arr, name, "de_alloc_int_1D");
}
void de_alloc_float_1D(Array1D<float>& arr, const char* name) {
  release_1d(arr, name, "de_alloc_float_1D");
}
void de_alloc_w_section_1D(Array1D<w_section>& arr, const char* name) {
  release_1d(arr, name, "de_alloc_w_section_1D");
}
// The extent is ignored, because the array knows its own size.
void de_alloc_char_2D(Array2D<int8_t>& arr, int, const char* name) {
  arr.release();
  log_line("de_alloc_char_2D", name);
}
void de_alloc_int_2D(Array2D<int32_t>& arr, int, const char* name) {
  arr.release();
  log_line("de_alloc_int_2D", name);
}
void de_alloc_float_2D(Array2D<float>& arr, int, const char* name) {
  arr.release();
  log_line("de_alloc_float_2D", name);
}

void dump_int_1D(int n, const char* name, const int32_t* v, std::FILE* f) {
  if (!f) return;
  std::fprintf(f, "%s \n", name);
  for (int i = 0; i < n; ++i) std::fprintf(f, "%5d%5d\n", i, v[i]);
  std::fprintf(f, "\n");
}

void dump_float_1D(int n, const char* name, const float* v, std::FILE* f) {
  if (!f) return;
  std::fprintf(f, "%s \n", name);
  for (int i = 0; i < n; ++i) std::fprintf(f, "%5d%10.6f\n", i, static_cast<double>(v[i]));
  std::fprintf(f, "\n");
}

void dump_w_section_1D(int n, const char* name, const w_section* v, std::FILE* f) {
  if (!f) return;
  std::fprintf(f, "%s \n", name);
  // Columns are index, type, start, end, part, number and u.
  for (int i = 0; i < n; ++i)
    std::fprintf(f, "%5d%5d%5d%5d%5d%5d%10.5f\n", i, v[i].type, v[i].start, v[i].end, v[i].part, v[i].number,
                 static_cast<double>(v[i].u));
  std::fprintf(f, "\n");
}

void dump_char_2D(int a, int b, const char* name, const Array2D<int8_t>& v, std::FILE* f) {
  dump_2d(a, b, name, v, f, [](std::FILE* out, int8_t x) { std::fprintf(out, "%5d", static_cast<int>(x)); });
}

void dump_int_2D(int a, int b, const char* name, const Array2D<int32_t>& v, std::FILE* f) {
  dump_2d(a, b, name, v, f, [](std::FILE* out, int32_t x) { std::fprintf(out, "%5d", x); });
}

void dump_float_2D(int a, int b, const char* name, const Array2D<float>& v, std::FILE* f) {
  dump_2d(a, b, name, v, f, [](std::FILE* out, float x) { std::fprintf(out, "%10.6f", static_cast<double>(x)); });
}

}  // namespace qz1
