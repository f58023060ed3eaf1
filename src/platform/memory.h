// The library's two allocators besides the process heap: the general-purpose
// allocator (slot arrays, a dictionary's blocks and tables, library-owned
// buffers) and object allocation on top of it. Exhausted memory gives null;
// nothing throws.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace tk {

void* AllocateGeneral(std::size_t bytes) noexcept;
void FreeGeneral(void* memory) noexcept;

// A new T in a block of the general allocator, or null.
template <class T, class... Args>
T* NewObject(Args&&... args) noexcept {
  static_assert(std::is_nothrow_constructible_v<T, Args...>, "objects are built without failing");
  void* memory = AllocateGeneral(sizeof(T));
  if (memory == nullptr) return nullptr;
  return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void DeleteObject(T* object) noexcept {
  if (object == nullptr) return;
  object->~T();
  FreeGeneral(object);
}

// Arrays of trivially constructible elements, value-initialised (zeroed);
// null when memory ran out or the size does not fit.
template <class T>
T* NewArray(std::size_t count) noexcept {
  static_assert(std::is_trivially_default_constructible_v<T>, "arrays of plain elements");
  if (count > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
  void* memory = AllocateGeneral(count * sizeof(T));
  if (memory == nullptr) return nullptr;
  T* items = static_cast<T*>(memory);
  for (std::size_t i = 0; i < count; ++i) new (items + i) T();
  return items;
}

template <class T>
void DeleteArray(T* items) noexcept {
  FreeGeneral(items);
}

}  // namespace tk
