/*
 * Fills the services record with two factories, so server clients and news objects are made at the
 * time of the call.
 */
#include "sharing/server/MakerServerFactories.h"

#include "model/services/AppServices.h"
#include "sharing/server/ServerInteractions.h"
#include "sharing/server/ServerNews.h"

void installMakerServerFactories(AppServices& services) {
    services.makeServerInteractions = []() -> std::shared_ptr<MakerServerService> {
        return std::make_shared<ServerInteractions>();
    };
    // Captures the alerts as they stand now; a later change of services.alerts does not reach this
    // factory.
    services.makeServerNews = [alerts = services.alerts]() -> std::shared_ptr<NewsService> {
        return std::make_shared<ServerNews>(alerts);
    };
}
