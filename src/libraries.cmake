# The libraries of src/, from the bottom up, each with its files and the libraries and packages it uses
# (see vocalibrum_library in CMakeLists.txt). The layers:
#
#   mainwindow
#   export, books, reading (with reading/agent), document
#   controls, dialogs, platform
#   core
#
# A library links only what its files include; one of a lower layer never reaches a higher one.

vocalibrum_library(vocalibrum_core core
    SOURCES
        containment.h
        ole_color.cpp ole_color.h
        plain_ini.cpp plain_ini.h
        program_module.cpp program_module.h
        runtime_error.cpp runtime_error.h
        safe_write.cpp safe_write.h
        system_error_text.cpp system_error_text.h
        twips.cpp twips.h
        vb_conversions.cpp vb_conversions.h
    LINKS Qt6::Core Qt6::Gui ${CMAKE_DL_LIBS})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/core/program_module.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS VOCALIBRUM_MODULES_FROM_BIN="${VOCALIBRUM_MODULES_FROM_BIN}")

vocalibrum_library(vocalibrum_platform platform
    SOURCES
        keyboard_layout.cpp keyboard_layout.h
        message_box.cpp message_box.h
        power_off.cpp power_off.h
        program_starter.cpp program_starter.h
        registry_backend.cpp registry_backend.h
        system_folder.cpp system_folder.h
        termination_signals.cpp termination_signals.h
        unix_socket.cpp unix_socket.h
    LINKS vocalibrum_core Qt6::Widgets)

vocalibrum_library(vocalibrum_dialogs dialogs
    SOURCES
        cdlg_ex.cpp cdlg_ex.h
        dialog_backend.h
        dialog_records.cpp dialog_records.h
        qt_dialog_backend.cpp qt_dialog_backend.h
        scripted_dialog_backend.cpp scripted_dialog_backend.h
        text_colour_box.cpp text_colour_box.h
    LINKS vocalibrum_core Qt6::Widgets)

vocalibrum_library(vocalibrum_controls controls
    SOURCES
        brisko_cool_button.cpp brisko_cool_button.h
        brisko_cool_button_accessible.cpp brisko_cool_button_accessible.h
        button_array.cpp button_array.h
        deferred_icon_style.cpp deferred_icon_style.h
        property_bag.cpp property_bag.h
        toolbar_buttons.cpp toolbar_buttons.h
        toolbar_picture_pixels.h
        toolbar_pictures.cpp toolbar_pictures.h
    # Qt6::GuiPrivate: the deferred icons answer with the engine of the style's own icon.
    LINKS vocalibrum_core Qt6::Widgets Qt6::GuiPrivate)
# The toolbar's pictures, as Qt resources, and decoded at build time (in ToolbarPictures' order) so that
# the start reads no image.
target_sources(vocalibrum_controls PRIVATE ${CMAKE_SOURCE_DIR}/resources/icons/toolbar_pictures.qrc)
set_target_properties(vocalibrum_controls PROPERTIES AUTORCC ON)
add_executable(vocalibrum_picture_pixels ${CMAKE_SOURCE_DIR}/resources/icons/picture_pixels.cpp)
target_link_libraries(vocalibrum_picture_pixels PRIVATE Qt6::Gui)
set(toolbar_picture_files open paste speak stop find back_color font vocalibrum)
list(TRANSFORM toolbar_picture_files PREPEND ${CMAKE_SOURCE_DIR}/resources/icons/)
list(TRANSFORM toolbar_picture_files APPEND .png)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/toolbar_picture_pixels.cpp
    COMMAND vocalibrum_picture_pixels ${CMAKE_CURRENT_BINARY_DIR}/toolbar_picture_pixels.cpp
        ${toolbar_picture_files}
    DEPENDS vocalibrum_picture_pixels ${toolbar_picture_files}
    VERBATIM)
target_sources(vocalibrum_controls PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/toolbar_picture_pixels.cpp)

vocalibrum_library(vocalibrum_document document
    SOURCES
        background_load.cpp background_load.h
        caret_byte_place.cpp caret_byte_place.h
        first_screen_prefetch.cpp first_screen_prefetch.h
        first_screen_reading.cpp first_screen_reading.h
        clipboard_paste.cpp clipboard_paste.h
        code_page_detection.cpp code_page_detection.h
        load_gate.cpp load_gate.h
        cp1251.cpp cp1251.h
        cp866.cpp cp866.h
        find_dialog.cpp find_dialog.h
        point_size_fitting.cpp point_size_fitting.h
        regular_file_reading.cpp regular_file_reading.h
        status_bar.cpp status_bar.h
        text_file.cpp text_file.h
        text_arrival.cpp text_arrival.h
        text_file_loading.cpp text_file_loading.h
        text_view.cpp text_view.h
        text_view_layout.cpp text_view_layout.h
        text_view_word_mark.cpp
        view_document.cpp view_document.h
    # Qt6::GuiPrivate: the text view's layout frees the layout objects of blocks far from sight.
    LINKS vocalibrum_core vocalibrum_platform vocalibrum_dialogs Qt6::Widgets Qt6::GuiPrivate)

vocalibrum_library(vocalibrum_books books
    SOURCES
        book.h
        book_encoding.cpp book_encoding.h
        book_loading.cpp book_loading.h
        book_reader.h
        book_refusal.cpp book_refusal.h
        docx_reader.cpp docx_reader.h
        epub_reader.cpp epub_reader.h
        fb2_reader.cpp fb2_reader.h
        html_entities.cpp html_entities.h
        html_reader.cpp html_reader.h
        html_text.cpp html_text.h
        in_parallel.cpp in_parallel.h
        locked_content.cpp locked_content.h
        markup_sink.cpp markup_sink.h
        odt_reader.cpp odt_reader.h
        pdf_module.h
        pdf_paragraphs.cpp pdf_paragraphs.h
        pdf_reader.cpp pdf_reader.h
        pdf_text_layer.h
        rtf_reader.cpp rtf_reader.h
        text_flow.cpp text_flow.h
        tolerant_markup.cpp tolerant_markup.h
        xml_pieces.cpp xml_pieces.h
        xml_walk.cpp xml_walk.h
        zip_archive.cpp zip_archive.h
        zip_container.h
        zip_module.h
    LINKS vocalibrum_core vocalibrum_document Qt6::Gui)

# Poppler and what it links (a dozen libraries) are loaded when the first PDF is opened.
vocalibrum_module(vocalibrum_pdf_module vocalibrum-pdf
    SOURCES
        books/pdf_module_entry.cpp books/pdf_text_layer.cpp books/pdf_paragraphs.cpp books/text_flow.cpp
        books/book_refusal.cpp core/runtime_error.cpp
    HEADERS_OF vocalibrum_books vocalibrum_core
    LINKS PkgConfig::POPPLER_QT6 Qt6::Gui)

# QuaZip (and the compatibility library of Qt it links) is loaded when the first zip is opened.
vocalibrum_module(vocalibrum_zip_module vocalibrum-zip
    SOURCES books/zip_module_entry.cpp books/zip_container.cpp books/book_refusal.cpp core/runtime_error.cpp
    HEADERS_OF vocalibrum_books vocalibrum_core
    LINKS QuaZip::QuaZip Qt6::Core)

# What the agent and its engine host say to each other through the pipes.
vocalibrum_library(vocalibrum_engine_protocol reading/agent
    SOURCES engine_protocol.h)

vocalibrum_library(vocalibrum_agent reading/agent
    SOURCES
        agent.cpp agent.h
        agent_character.cpp agent_character.h
        agent_notices.h
        agent_options.h
        agent_options_dialog.cpp agent_options_dialog.h
        agent_settings.cpp agent_settings.h
        audio_output.h
        character_file.cpp character_file.h
        engine_host_in_advance.cpp engine_host_in_advance.h
        engine_host_spawn.cpp engine_host_spawn.h
        engine_process.cpp engine_process.h
        engine_segment.h
        engine_voices.cpp engine_voices.h
        inline_tags.cpp inline_tags.h
        null_audio_output.cpp null_audio_output.h
        prosody.cpp prosody.h
        request_segments.cpp request_segments.h
        speech_character.cpp speech_character.h
        sound_output_module.h
        speech_engine.cpp speech_engine.h
        system_audio.cpp system_audio.h
        system_audio_output.h
        tts_modes.cpp tts_modes.h
    LINKS vocalibrum_core Qt6::Widgets)
target_link_libraries(vocalibrum_agent PRIVATE vocalibrum_engine_protocol)

# Qt Multimedia and the sound server's library are loaded when speech first opens a device.
vocalibrum_module(vocalibrum_sound_output_module vocalibrum-sound-output
    SOURCES reading/agent/sound_output_module_entry.cpp reading/agent/system_audio_output.cpp
    HEADERS_OF vocalibrum_agent
    LINKS Qt6::Multimedia)

# The speech engine runs in a child process of its own, so that an engine crash never takes the window
# with it. Its input side (reader and queue) is a library of its own, which the fuzz targets use too.
vocalibrum_library(vocalibrum_host_input reading/agent/host
    SOURCES
        input_reader.cpp input_reader.h
        request_queue.cpp request_queue.h
    LINKS vocalibrum_engine_protocol Threads::Threads)
add_executable(vocalibrum-speech
    ${CMAKE_SOURCE_DIR}/src/reading/agent/host/main.cpp
    ${CMAKE_SOURCE_DIR}/src/reading/agent/host/synthesizer.cpp
    ${CMAKE_SOURCE_DIR}/src/reading/agent/host/synthesizer.h)
vocalibrum_listed(reading/agent/host main.cpp synthesizer.cpp synthesizer.h)
vocalibrum_headers(vocalibrum-speech PRIVATE reading/agent/host synthesizer.h)
target_link_libraries(vocalibrum-speech PRIVATE vocalibrum_host_input PkgConfig::ESPEAK_NG Threads::Threads)

vocalibrum_library(vocalibrum_reading reading
    SOURCES
        chunk_selection.cpp chunk_selection.h
        end_of_text.cpp end_of_text.h
        power_off_countdown.cpp power_off_countdown.h
        pronunciation_dictionary.cpp pronunciation_dictionary.h
        reading_chain.cpp reading_chain.h
        spoken_text_map.cpp spoken_text_map.h
        voice_controls.cpp voice_controls.h
        voice_slider.cpp voice_slider.h
        voice_slider_accessible.cpp voice_slider_accessible.h
        word_bounds.cpp word_bounds.h
    LINKS vocalibrum_core vocalibrum_platform vocalibrum_document vocalibrum_agent Qt6::Widgets)

# Saving speech to audio files, from the window and from the command line.
vocalibrum_library(vocalibrum_export export
    SOURCES
        atomic_output_file.cpp atomic_output_file.h
        audio_format.cpp audio_format.h
        book_text.cpp book_text.h
        character_voice.cpp character_voice.h
        chunk_cache.cpp chunk_cache.h
        chunk_cache_writer.cpp chunk_cache_writer.h
        chunk_feed.cpp chunk_feed.h
        command_line.cpp command_line.h
        command_line_run.cpp command_line_run.h
        engine_worker.cpp engine_worker.h
        export_choice.h
        export_command.cpp export_command.h
        export_dialog.cpp export_dialog.h
        export_job.h
        export_output.cpp export_output.h
        export_progress.cpp export_progress.h
        export_progress_window.cpp export_progress_window.h
        export_questions.cpp
        export_session.cpp export_session.h
        power_off_after_export.cpp power_off_after_export.h
        exporter.cpp exporter.h
        resampler.h
        sample_buffer.h
        sound_file_sink.h
        sound_file_module.h
        sound_file_writer.h
        sound_files.cpp sound_files.h
        subtitle_writer.cpp subtitle_writer.h
        terminal_progress.cpp terminal_progress.h
    LINKS vocalibrum_core vocalibrum_document vocalibrum_books vocalibrum_agent vocalibrum_engine_protocol
          vocalibrum_reading Qt6::Widgets)
# The formats' codes are libsndfile's constants; the library itself is the sound file module's.
target_include_directories(vocalibrum_export PRIVATE
    $<TARGET_PROPERTY:PkgConfig::SNDFILE,INTERFACE_INCLUDE_DIRECTORIES>)

# libsndfile with its encoders, and libsoxr, are loaded when the first sound file is written.
vocalibrum_module(vocalibrum_sound_file_module vocalibrum-sound-file
    SOURCES
        export/sound_file_module_entry.cpp export/sound_file_writer.cpp export/resampler.cpp
        export/atomic_output_file.cpp export/audio_format.cpp
    HEADERS_OF vocalibrum_export
    LINKS PkgConfig::SNDFILE PkgConfig::SOXR Qt6::Core)

vocalibrum_library(vocalibrum_mainwindow mainwindow
    SOURCES
        appearance.cpp appearance.h
        appearance_commands.cpp appearance_commands.h
        command_line_files.cpp command_line_files.h
        command_line_usage.cpp command_line_usage.h
        export_program.cpp export_program.h
        file_drop.cpp file_drop.h
        file_identity.cpp file_identity.h
        form1.cpp form1.h
        greeting.cpp greeting.h
        handed_files.cpp handed_files.h
        help_and_about.cpp help_and_about.h
        keyboard_access.cpp keyboard_access.h
        listening_commands.cpp listening_commands.h
        main_window_accessible.cpp main_window_accessible.h
        program_folders.cpp program_folders.h
        qt_translations.cpp qt_translations.h
        reading_place.cpp reading_place.h
        recent_files.cpp recent_files.h
        recent_files_menu.cpp recent_files_menu.h
        registry_reader.cpp registry_reader.h
        settings_store.cpp settings_store.h
        stored_first_screen.cpp stored_first_screen.h
        shutdown.cpp shutdown.h
        single_instance.cpp single_instance.h
        start_in_advance.cpp start_in_advance.h
        startup.cpp startup.h
        window_geometry.cpp window_geometry.h
        window_layout.cpp window_layout.h
        window_program.cpp window_program.h
    LINKS vocalibrum_core vocalibrum_platform vocalibrum_dialogs vocalibrum_controls vocalibrum_document
          vocalibrum_books vocalibrum_agent vocalibrum_reading vocalibrum_export Qt6::Widgets Qt6::DBus)
