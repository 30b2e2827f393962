#pragma once
// Opens packages (shared objects) from the app's own folder. Package code stays mapped for
// the life of the process; each path is opened and its artwork parsed once.
#include <map>
#include <memory>
#include <string>

#include "runtime/loader.hpp"

namespace platform {

class DlopenPackageSource : public rt::PackageSource {
 public:
  explicit DlopenPackageSource(std::string appDir);
  std::shared_ptr<const rt::Package> open(const std::string& path, std::string& error) override;
  const std::string& appDir() const { return appDir_; }

 private:
  std::string appDir_;
};

}  // namespace platform
