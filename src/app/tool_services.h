#pragma once
// The outside services as the headless tools (`sluice sim`, `sluice shot`) run them, so that a run
// repeats exactly on every machine: ads come from an InstantAdProvider (services/instant_ad_provider.h)
// instead of the local ad network, whose loads finish on a worker thread after a delay of real time.

namespace sluice {

// Makes every AdsManager of the current world use an InstantAdProvider.
void UseToolServices();

}  // namespace sluice
