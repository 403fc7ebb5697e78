#pragma once

namespace vorn::engine::voice {

// Result codes of the voice service, numbered as the service numbers them. 0 is success; a
// completion event carries one of these as its code.
struct VoiceCode {
    static constexpr int Ok = 0;
    // Init while initialised, a second recording, entering while in a room.
    static constexpr int HasInTheState = 1003;
    static constexpr int InvalidArgument = 1004;
    static constexpr int NotInMainThread = 1007;
    // Any call before init (or after uninit).
    static constexpr int ContextNotStart = 1101;
    static constexpr int RoomNotExist = 1201;

    static constexpr int AuthFailed = 7006;
    static constexpr int UserCanceled = 7013;

    static constexpr int RecordParamNull = 4097;
    static constexpr int RecordOpenFileError = 4101;
    static constexpr int RecordPermissionMicError = 4102;
    static constexpr int RecordAudioTooShort = 4103;
    static constexpr int RecordNotStarted = 4104;

    static constexpr int UploadFileAccessError = 8193;
    static constexpr int UploadSignCheckFail = 8194;
    static constexpr int DownloadFileAccessError = 12289;
    static constexpr int DownloadSignCheckFail = 12290;
    static constexpr int DownloadRemoteFileAccessError = 12292;

    static constexpr int PlayerOpenFileError = 20484;

    static constexpr int SpeechInternalError = 32769;
    static constexpr int SpeechSignCheckFail = 32776;
    static constexpr int SpeechParamNull = 32784;
    static constexpr int SpeechRecognitionError = 32785;
};

// The microphone permission as the device reports it.
struct VoicePermission {
    static constexpr int Granted = 0;
    static constexpr int Denied = 1;
    static constexpr int NotDetermined = 2;
    static constexpr int Error = 3;
};

}  // namespace vorn::engine::voice
