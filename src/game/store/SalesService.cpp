/*
 * Hands out the one service object that the runtime's `Holder` keeps, and reads its answers from
 * the configuration at each call; nothing is cached here.
 */
#include "game/store/SalesService.h"

#include "base/Runtime.h"
#include "framework/engine/ZRConfig.h"

namespace veldrane {

namespace {

struct Holder {
    Ref<SalesService> service = make<SalesService>();
};

} // namespace

Ref<SalesService> SalesService::GetInstance() {
    return Runtime::get<Holder>().service;
}

std::string SalesService::getAppStoreUrl() const {
    return ZRConfig::get("app_store_url"_k).text();
}

bool SalesService::isSaleMetadataEnabled() const {
    return ZRConfig::get("sale_metadata_enabled"_k).truthy();
}

} // namespace veldrane
