// The power source types of Apple's IOKit power sources API, as Apple
// documents them: what IOPSGetProvidingPowerSourceType answers.
#pragma once

#define kIOPMACPowerKey "AC Power"
#define kIOPMBatteryPowerKey "Battery Power"
#define kIOPMUPSPowerKey "UPS Power"
