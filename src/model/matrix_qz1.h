// Array helpers: named, zero-filled creation and release of the model and
// calculation arrays, the out-of-memory stop, and the debug dumps.
//
// A one-dimensional array is an Array1D<T>; a two-dimensional array [a][b] is
// an Array2D<T> indexed arr[column][row] (first index a, second b), stored in
// one contiguous block. Every creation goes through alloc_<type>_<rank>,
// which zero-fills, logs the name to the debug file when debug_on is set, and
// ends the process with "メモリ確保失敗" when memory runs out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/w_section.h"

namespace qz1 {

// Build-time switch of the debug dumps (CMake option QZ1_DEBUG_DUMPS).
inline constexpr bool debug_on = QZ1_DEBUG_ON != 0;

// The open debug file "debug.out" while debug_on is set, else null.
extern std::FILE* debug_file;

// Opens path for writing in text mode, as the "wt" mode of the platform the
// program's files come from: every '\n' written reaches the file as CR LF.
// Null when the file cannot be created. Close it with std::fclose.
std::FILE* open_text_file(const char* path);

// Opens "debug.out" (or path) in text mode for writing (open_text_file) and
// keeps it as debug_file, replacing a debug file already open. Does nothing
// unless debug_on is set. Returns false if it cannot be opened.
bool open_debug_file(const char* path = "debug.out");

// Shows the out-of-memory message. The default writes it to stderr; the
// desktop program installs one that shows a message box. After it returns the
// process ends with exit code -1.
using OutOfMemoryHandler = std::function<void(const std::string& message)>;
void set_out_of_memory_handler(OutOfMemoryHandler handler);
[[noreturn]] void out_of_memory_stop();

template <class T>
class Array1D {
 public:
  Array1D() = default;
  int size() const { return static_cast<int>(v_.size()); }
  bool empty() const { return v_.empty(); }
  T& operator[](int i) { return v_[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { return v_[static_cast<size_t>(i)]; }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::vector<T>& vec() { return v_; }
  const std::vector<T>& vec() const { return v_; }

 private:
  std::vector<T> v_;
};

template <class T>
class Array2D {
 public:
  Array2D() = default;
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  bool empty() const { return v_.empty() && cols_ == 0; }
  // arr[i] is column i; arr[i][j] is (column i, row j).
  T* operator[](int i) { return v_.data() + static_cast<size_t>(i) * static_cast<size_t>(rows_); }
  const T* operator[](int i) const { return v_.data() + static_cast<size_t>(i) * static_cast<size_t>(rows_); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  void fill(T value) { std::fill(v_.begin(), v_.end(), value); }
  // Used by the helpers only.
  void create(int a, int b);
  void release();

 private:
  int cols_ = 0;
  int rows_ = 0;
  std::vector<T> v_;
};

// ---- creation (zero-filled) ----
void alloc_char_2D(int a, int b, Array2D<int8_t>& arr, const char* name);
void alloc_int_2D(int a, int b, Array2D<int32_t>& arr, const char* name);
void alloc_float_2D(int a, int b, Array2D<float>& arr, const char* name);
void alloc_int_1D(int n, Array1D<int32_t>& arr, const char* name);
void alloc_float_1D(int n, Array1D<float>& arr, const char* name);
// Records get type, start, end, part 0 and number -1; u is 0.
void alloc_w_section_1D(int n, Array1D<w_section>& arr, const char* name);

// ---- release ----
void de_alloc_int_1D(Array1D<int32_t>& arr, const char* name);
void de_alloc_float_1D(Array1D<float>& arr, const char* name);
void de_alloc_w_section_1D(Array1D<w_section>& arr, const char* name);
void de_alloc_char_2D(Array2D<int8_t>& arr, int a, const char* name);
void de_alloc_int_2D(Array2D<int32_t>& arr, int a, const char* name);
void de_alloc_float_2D(Array2D<float>& arr, int a, const char* name);

// ---- debug dumps (write to f, by default debug_file; no-ops on null) ----
void dump_int_1D(int n, const char* name, const int32_t* v, std::FILE* f = debug_file);
void dump_float_1D(int n, const char* name, const float* v, std::FILE* f = debug_file);
void dump_w_section_1D(int n, const char* name, const w_section* v, std::FILE* f = debug_file);
void dump_char_2D(int a, int b, const char* name, const Array2D<int8_t>& v, std::FILE* f = debug_file);
void dump_int_2D(int a, int b, const char* name, const Array2D<int32_t>& v, std::FILE* f = debug_file);
void dump_float_2D(int a, int b, const char* name, const Array2D<float>& v, std::FILE* f = debug_file);

// ---- template members ----
template <class T>
void Array2D<T>::create(int a, int b) {
  std::vector<T> nv(static_cast<size_t>(a) * static_cast<size_t>(b), T{});
  v_.swap(nv);
  cols_ = a;
  rows_ = b;
}

template <class T>
void Array2D<T>::release() {
  std::vector<T>().swap(v_);
  cols_ = 0;
  rows_ = 0;
}

}  // namespace qz1
