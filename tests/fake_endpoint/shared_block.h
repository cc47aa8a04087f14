// Opening the shared block and holding its lock; used by the DLL and the control library.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "endpoint_block.h"

namespace kelvaro::fake_endpoint {

class SharedBlock {
public:
    SharedBlock() = default;
    ~SharedBlock() { Close(); }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    SharedBlock(SharedBlock&& o) noexcept
        : mapping_(std::exchange(o.mapping_, nullptr)),
          mutex_(std::exchange(o.mutex_, nullptr)),
          block_(std::exchange(o.block_, nullptr)) {}
    SharedBlock& operator=(SharedBlock&& o) noexcept {
        if (this != &o) {
            Close();
            mapping_ = std::exchange(o.mapping_, nullptr);
            mutex_ = std::exchange(o.mutex_, nullptr);
            block_ = std::exchange(o.block_, nullptr);
        }
        return *this;
    }

    // Opens the block of that name, creating it in its initial state if nobody has yet.
    bool Open(const std::wstring& name) noexcept {
        Close();
        try {
            const std::wstring lockName = name + block::kLockSuffix;
            mutex_ = ::CreateMutexW(nullptr, FALSE, lockName.c_str());
            if (!mutex_) return false;
            mapping_ = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(block::Block), name.c_str());
            if (!mapping_) {
                Close();
                return false;
            }
            block_ = static_cast<block::Block*>(
                ::MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(block::Block)));
            if (!block_) {
                Close();
                return false;
            }
            Guard g(*this);
            if (block_->magic != block::kMagic) {  // new mappings start zero-filled
                block::InitialState(*block_);
                block_->version = block::kVersion;
                block_->magic = block::kMagic;
            }
            return true;
        } catch (...) {
            Close();
            return false;
        }
    }

    void Close() noexcept {
        if (block_) ::UnmapViewOfFile(block_);
        if (mapping_) ::CloseHandle(mapping_);
        if (mutex_) ::CloseHandle(mutex_);
        block_ = nullptr;
        mapping_ = mutex_ = nullptr;
    }

    explicit operator bool() const noexcept { return block_ != nullptr; }

    // Holds the block's mutex; the block is reached through it only.
    class Guard {
    public:
        explicit Guard(const SharedBlock& s) noexcept : s_(s) {
            // An abandoned mutex (a process ended while holding it) is still ours now.
            ::WaitForSingleObject(s_.mutex_, INFINITE);
        }
        ~Guard() { ::ReleaseMutex(s_.mutex_); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        block::Block& operator*() const noexcept { return *s_.block_; }
        block::Block* operator->() const noexcept { return s_.block_; }

    private:
        const SharedBlock& s_;
    };

private:
    HANDLE mapping_ = nullptr;
    HANDLE mutex_ = nullptr;
    block::Block* block_ = nullptr;
};

}  // namespace kelvaro::fake_endpoint
