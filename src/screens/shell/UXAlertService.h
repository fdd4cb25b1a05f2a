#pragma once
// The model's alerts through UXDeferredAlert. The model's request holds its
// target until a button is pressed, while UXDeferredAlert holds only its
// object: each request becomes one small answer object, passed both as the
// alert's target and as its object, so the alert keeps it (and with it the
// request's target) alive until the press and lets go of it after.

#include "model/services/AlertService.h"

class UXAlertService : public AlertService {
public:
    void show(AlertRequest const& request) override;
};
