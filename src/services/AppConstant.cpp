/*
 * Turns build settings into the string constants that AppConstant and Constant declare. A macro
 * defined by the build wins, as each fallback is guarded by #ifndef.
 */
#include "services/AppConstant.h"

#include "services/Constant.h"

// Build settings; the fallbacks are for development builds only.
#ifndef CORVALE_MEDIATION_SDK_KEY
#define CORVALE_MEDIATION_SDK_KEY \
  "corvale_desktop_development_key_not_for_release_builds_0000000000000000000000000000000"
#endif
#ifndef CORVALE_ANDROID_BANNER_ID
#define CORVALE_ANDROID_BANNER_ID "dec0de00000ba001"
#endif
#ifndef CORVALE_ANDROID_INTERSTITIAL_ID
#define CORVALE_ANDROID_INTERSTITIAL_ID "dec0de0000015001"
#endif
#ifndef CORVALE_ANDROID_REWARDED_ID
#define CORVALE_ANDROID_REWARDED_ID "dec0de00000fe001"
#endif
#ifndef CORVALE_FEEDBACK_EMAIL
#define CORVALE_FEEDBACK_EMAIL "feedback@corvale.invalid"
#endif
#ifndef CORVALE_CROSS_HOST
#define CORVALE_CROSS_HOST "https://cdn.corvale.invalid"
#endif
#ifndef CORVALE_SHARE_URL
#define CORVALE_SHARE_URL "https://corvale.invalid/share"
#endif

// Adjacent literals are joined at compile time, so the host setting must be a quoted string
// literal, not an expression. The path brings its own leading slash, so the host goes without a
// trailing one.
const char* const AppConstant::CrossUrl = CORVALE_CROSS_HOST "/cross/corvale_game_cross.json";
const char* const AppConstant::FeedBackEmail = CORVALE_FEEDBACK_EMAIL;
const char* const AppConstant::MediationSdkKey = CORVALE_MEDIATION_SDK_KEY;
const char* const AppConstant::AndroidBannerId = CORVALE_ANDROID_BANNER_ID;
const char* const AppConstant::AndroidInterstitialId = CORVALE_ANDROID_INTERSTITIAL_ID;
const char* const AppConstant::AndroidRewardedId = CORVALE_ANDROID_REWARDED_ID;

// Belongs to Constant, but is defined here beside the other build settings.
const char* const Constant::ShareUrl = CORVALE_SHARE_URL;
