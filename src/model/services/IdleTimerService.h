#pragma once
// Whether the screen may dim and the machine sleep while the application runs.

class IdleTimerService {
public:
    virtual ~IdleTimerService() = default;
    virtual void setIdleTimerDisabled(bool disabled) = 0;
};
