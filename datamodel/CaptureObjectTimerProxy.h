// The interfaces of timer proxies: proxies that refresh their copy of a source value
// at a refresh time instead of on every notification.
#pragma once

#include "core/Enable.h"
#include "datamodel/CaptureObjectMTProxy.h"

namespace Wexel::DataModel {

template <class TRead>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<TRead>,
                                       public virtual Core::IRefreshTime {};

template <class TRead, class TWrite>
class TICaptureObjectTimerProxy : public virtual TICaptureObjectProxy<TRead, TWrite>,
                                  public virtual Core::IRefreshTime {};

}  // namespace Wexel::DataModel
