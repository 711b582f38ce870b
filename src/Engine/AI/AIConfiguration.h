#pragma once

class AppSettings;

// Whether the stored AI method has everything it needs: an available on-device model, a chosen
// local model file, a non-empty stored key (a key-store failure counts as none), or a server
// address with an http(s) scheme and a model name. Asks the key store and the on-device model
// afresh at every call.
//
// It lives here rather than on AppSettings because it needs the key store and the on-device
// model, which sit above the settings.
bool aiIsConfigured(const AppSettings &settings);
