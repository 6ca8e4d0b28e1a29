#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/PathMap.h"

namespace velbrook::test {

// A test's folder as drive Z:.
class FolderAsDrive : public PathMap {
public:
    explicit FolderAsDrive(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> ToHost(const std::string& text) const override {
        if (!text.starts_with("Z:")) return std::nullopt;
        std::string rest = text.substr(2);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        return root_.string() + rest;
    }
    std::optional<std::string> ToText(const std::string& hostPath) const override {
        if (!hostPath.starts_with(root_.string())) return std::nullopt;
        std::string rest = hostPath.substr(root_.string().size());
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return "Z:" + rest;
    }

private:
    std::filesystem::path root_;
};

}  // namespace velbrook::test
