/*
 * Exports the one C-named function that opens an archive, and wraps the container in the module's
 * interface. A RuntimeError thrown while opening or reading is caught here and handed back as its
 * description.
 */
#include "books/zip_container.h"
#include "books/zip_module.h"
#include "core/runtime_error.h"

#include <type_traits>

namespace {

class OpenedZip : public ZipModuleArchive {
public:
    OpenedZip(const QByteArray& bytes, const BookLimits& limits)
        : zip_(bytes, limits) {}
    QStringList names() const override { return zip_.names(); }
    std::optional<QByteArray> readIfPresent(const QString& name, QString* refusal) override {
        try {
            return zip_.readIfPresent(name);
        } catch (const RuntimeError& error) {
            *refusal = error.description();
            return std::nullopt;
        }
    }

private:
    ZipContainer zip_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) ZipModuleArchive*
vocalibrum_open_zip_1(const QByteArray& bytes, const BookLimits& limits, QString* refusal) {
    // The program finds this function by name, which checks no types, so a signature that drifts
    // from the shared pointer type must fail the build.
    static_assert(std::is_same_v<decltype(&vocalibrum_open_zip_1), ZipModuleOpen>);
    try {
        return new OpenedZip(bytes, limits);
    } catch (const RuntimeError& error) {
        *refusal = error.description();
        return nullptr;
    }
}
