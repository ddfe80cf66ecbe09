// The WebKitGTK library, loaded when the first web view starts, not with the program: WebKitGTK, GTK and the
// libraries under them (about a hundred), linked in, cost every start, headless ones too, more than the rest of the
// start. Every function of theirs the web view calls is in one table (SPROUT_WEBKIT_FUNCTIONS), filled from the
// loaded library by loadWebKit(); after this header each of those names (and the GLib and GTK macros that expand
// to them) calls through the table. So only the web view's own sources include it, never a header.
//
// The table is filled once, on the engine thread, before any web view uses it; it never changes afterwards.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#define SPROUT_WEBKIT_FUNCTIONS(X)                                   \
    X(cairo_image_surface_get_data)                                  \
    X(cairo_image_surface_get_format)                                \
    X(cairo_image_surface_get_height)                                \
    X(cairo_image_surface_get_stride)                                \
    X(cairo_image_surface_get_width)                                 \
    X(cairo_surface_destroy)                                         \
    X(cairo_surface_flush)                                           \
    X(g_cancellable_cancel)                                          \
    X(g_cancellable_get_type)                                        \
    X(g_cancellable_new)                                             \
    X(g_error_free)                                                  \
    X(g_error_matches)                                               \
    X(g_free)                                                        \
    X(g_get_monotonic_time)                                          \
    X(g_main_context_iteration)                                      \
    X(g_object_ref)                                                  \
    X(g_object_unref)                                                \
    X(g_signal_connect_data)                                         \
    X(g_signal_handlers_disconnect_matched)                          \
    X(g_type_check_instance_cast)                                    \
    X(gdk_display_get_default_seat)                                  \
    X(gdk_event_free)                                                \
    X(gdk_event_new)                                                 \
    X(gdk_event_set_device)                                          \
    X(gdk_seat_get_pointer)                                          \
    X(gdk_window_get_display)                                        \
    X(gdk_window_get_type)                                           \
    X(gtk_container_add)                                             \
    X(gtk_container_get_type)                                        \
    X(gtk_init_check)                                                \
    X(gtk_offscreen_window_new)                                      \
    X(gtk_widget_destroy)                                            \
    X(gtk_widget_event)                                              \
    X(gtk_widget_get_type)                                           \
    X(gtk_widget_get_window)                                         \
    X(gtk_widget_set_size_request)                                   \
    X(gtk_widget_show_all)                                           \
    X(gtk_window_get_type)                                           \
    X(gtk_window_resize)                                             \
    X(jsc_value_to_string)                                           \
    X(webkit_navigation_action_get_request)                          \
    X(webkit_navigation_policy_decision_get_navigation_action)       \
    X(webkit_navigation_policy_decision_get_type)                    \
    X(webkit_network_error_quark)                                    \
    X(webkit_policy_decision_ignore)                                 \
    X(webkit_policy_decision_use)                                    \
    X(webkit_policy_error_quark)                                     \
    X(webkit_settings_new)                                           \
    X(webkit_settings_set_allow_file_access_from_file_urls)          \
    X(webkit_settings_set_allow_universal_access_from_file_urls)     \
    X(webkit_settings_set_enable_developer_extras)                   \
    X(webkit_settings_set_enable_javascript)                         \
    X(webkit_settings_set_enable_write_console_messages_to_stdout)   \
    X(webkit_settings_set_javascript_can_open_windows_automatically) \
    X(webkit_uri_request_get_uri)                                    \
    X(webkit_web_view_can_go_back)                                   \
    X(webkit_web_view_can_go_forward)                                \
    X(webkit_web_view_evaluate_javascript)                           \
    X(webkit_web_view_evaluate_javascript_finish)                    \
    X(webkit_web_view_get_snapshot)                                  \
    X(webkit_web_view_get_snapshot_finish)                           \
    X(webkit_web_view_get_type)                                      \
    X(webkit_web_view_get_uri)                                       \
    X(webkit_web_view_go_back)                                       \
    X(webkit_web_view_go_forward)                                    \
    X(webkit_web_view_load_html)                                     \
    X(webkit_web_view_load_uri)                                      \
    X(webkit_web_view_new_with_settings)                             \
    X(webkit_web_view_reload)                                        \
    X(webkit_web_view_set_zoom_level)                                \
    X(webkit_web_view_stop_loading)

namespace host {

struct WebKitApi {
#define SPROUT_WEBKIT_POINTER(name) decltype(&::name) name = nullptr;
    SPROUT_WEBKIT_FUNCTIONS(SPROUT_WEBKIT_POINTER)
#undef SPROUT_WEBKIT_POINTER
};
extern WebKitApi g_webKit;

// Loads WebKitGTK (which brings GTK, GLib and cairo) and fills g_webKit, once; false, with the reason logged, when
// it cannot.
bool loadWebKit();

}  // namespace host

#ifndef SPROUT_WEBKIT_LOADER
// From here on each of those names (and the GLib and GTK macros that expand to them) calls through the table.
#undef cairo_image_surface_get_data
#define cairo_image_surface_get_data host::g_webKit.cairo_image_surface_get_data
#undef cairo_image_surface_get_format
#define cairo_image_surface_get_format host::g_webKit.cairo_image_surface_get_format
#undef cairo_image_surface_get_height
#define cairo_image_surface_get_height host::g_webKit.cairo_image_surface_get_height
#undef cairo_image_surface_get_stride
#define cairo_image_surface_get_stride host::g_webKit.cairo_image_surface_get_stride
#undef cairo_image_surface_get_width
#define cairo_image_surface_get_width host::g_webKit.cairo_image_surface_get_width
#undef cairo_surface_destroy
#define cairo_surface_destroy host::g_webKit.cairo_surface_destroy
#undef cairo_surface_flush
#define cairo_surface_flush host::g_webKit.cairo_surface_flush
#undef g_cancellable_cancel
#define g_cancellable_cancel host::g_webKit.g_cancellable_cancel
#undef g_cancellable_get_type
#define g_cancellable_get_type host::g_webKit.g_cancellable_get_type
#undef g_cancellable_new
#define g_cancellable_new host::g_webKit.g_cancellable_new
#undef g_error_free
#define g_error_free host::g_webKit.g_error_free
#undef g_error_matches
#define g_error_matches host::g_webKit.g_error_matches
#undef g_free
#define g_free host::g_webKit.g_free
#undef g_get_monotonic_time
#define g_get_monotonic_time host::g_webKit.g_get_monotonic_time
#undef g_main_context_iteration
#define g_main_context_iteration host::g_webKit.g_main_context_iteration
#undef g_object_ref
#define g_object_ref host::g_webKit.g_object_ref
#undef g_object_unref
#define g_object_unref host::g_webKit.g_object_unref
#undef g_signal_connect_data
#define g_signal_connect_data host::g_webKit.g_signal_connect_data
#undef g_signal_handlers_disconnect_matched
#define g_signal_handlers_disconnect_matched host::g_webKit.g_signal_handlers_disconnect_matched
#undef g_type_check_instance_cast
#define g_type_check_instance_cast host::g_webKit.g_type_check_instance_cast
#undef gdk_display_get_default_seat
#define gdk_display_get_default_seat host::g_webKit.gdk_display_get_default_seat
#undef gdk_event_free
#define gdk_event_free host::g_webKit.gdk_event_free
#undef gdk_event_new
#define gdk_event_new host::g_webKit.gdk_event_new
#undef gdk_event_set_device
#define gdk_event_set_device host::g_webKit.gdk_event_set_device
#undef gdk_seat_get_pointer
#define gdk_seat_get_pointer host::g_webKit.gdk_seat_get_pointer
#undef gdk_window_get_display
#define gdk_window_get_display host::g_webKit.gdk_window_get_display
#undef gdk_window_get_type
#define gdk_window_get_type host::g_webKit.gdk_window_get_type
#undef gtk_container_add
#define gtk_container_add host::g_webKit.gtk_container_add
#undef gtk_container_get_type
#define gtk_container_get_type host::g_webKit.gtk_container_get_type
#undef gtk_init_check
#define gtk_init_check host::g_webKit.gtk_init_check
#undef gtk_offscreen_window_new
#define gtk_offscreen_window_new host::g_webKit.gtk_offscreen_window_new
#undef gtk_widget_destroy
#define gtk_widget_destroy host::g_webKit.gtk_widget_destroy
#undef gtk_widget_event
#define gtk_widget_event host::g_webKit.gtk_widget_event
#undef gtk_widget_get_type
#define gtk_widget_get_type host::g_webKit.gtk_widget_get_type
#undef gtk_widget_get_window
#define gtk_widget_get_window host::g_webKit.gtk_widget_get_window
#undef gtk_widget_set_size_request
#define gtk_widget_set_size_request host::g_webKit.gtk_widget_set_size_request
#undef gtk_widget_show_all
#define gtk_widget_show_all host::g_webKit.gtk_widget_show_all
#undef gtk_window_get_type
#define gtk_window_get_type host::g_webKit.gtk_window_get_type
#undef gtk_window_resize
#define gtk_window_resize host::g_webKit.gtk_window_resize
#undef jsc_value_to_string
#define jsc_value_to_string host::g_webKit.jsc_value_to_string
#undef webkit_navigation_action_get_request
#define webkit_navigation_action_get_request host::g_webKit.webkit_navigation_action_get_request
#undef webkit_navigation_policy_decision_get_navigation_action
#define webkit_navigation_policy_decision_get_navigation_action \
    host::g_webKit.webkit_navigation_policy_decision_get_navigation_action
#undef webkit_navigation_policy_decision_get_type
#define webkit_navigation_policy_decision_get_type host::g_webKit.webkit_navigation_policy_decision_get_type
#undef webkit_network_error_quark
#define webkit_network_error_quark host::g_webKit.webkit_network_error_quark
#undef webkit_policy_decision_ignore
#define webkit_policy_decision_ignore host::g_webKit.webkit_policy_decision_ignore
#undef webkit_policy_decision_use
#define webkit_policy_decision_use host::g_webKit.webkit_policy_decision_use
#undef webkit_policy_error_quark
#define webkit_policy_error_quark host::g_webKit.webkit_policy_error_quark
#undef webkit_settings_new
#define webkit_settings_new host::g_webKit.webkit_settings_new
#undef webkit_settings_set_allow_file_access_from_file_urls
#define webkit_settings_set_allow_file_access_from_file_urls \
    host::g_webKit.webkit_settings_set_allow_file_access_from_file_urls
#undef webkit_settings_set_allow_universal_access_from_file_urls
#define webkit_settings_set_allow_universal_access_from_file_urls \
    host::g_webKit.webkit_settings_set_allow_universal_access_from_file_urls
#undef webkit_settings_set_enable_developer_extras
#define webkit_settings_set_enable_developer_extras host::g_webKit.webkit_settings_set_enable_developer_extras
#undef webkit_settings_set_enable_javascript
#define webkit_settings_set_enable_javascript host::g_webKit.webkit_settings_set_enable_javascript
#undef webkit_settings_set_enable_write_console_messages_to_stdout
#define webkit_settings_set_enable_write_console_messages_to_stdout \
    host::g_webKit.webkit_settings_set_enable_write_console_messages_to_stdout
#undef webkit_settings_set_javascript_can_open_windows_automatically
#define webkit_settings_set_javascript_can_open_windows_automatically \
    host::g_webKit.webkit_settings_set_javascript_can_open_windows_automatically
#undef webkit_uri_request_get_uri
#define webkit_uri_request_get_uri host::g_webKit.webkit_uri_request_get_uri
#undef webkit_web_view_can_go_back
#define webkit_web_view_can_go_back host::g_webKit.webkit_web_view_can_go_back
#undef webkit_web_view_can_go_forward
#define webkit_web_view_can_go_forward host::g_webKit.webkit_web_view_can_go_forward
#undef webkit_web_view_evaluate_javascript
#define webkit_web_view_evaluate_javascript host::g_webKit.webkit_web_view_evaluate_javascript
#undef webkit_web_view_evaluate_javascript_finish
#define webkit_web_view_evaluate_javascript_finish host::g_webKit.webkit_web_view_evaluate_javascript_finish
#undef webkit_web_view_get_snapshot
#define webkit_web_view_get_snapshot host::g_webKit.webkit_web_view_get_snapshot
#undef webkit_web_view_get_snapshot_finish
#define webkit_web_view_get_snapshot_finish host::g_webKit.webkit_web_view_get_snapshot_finish
#undef webkit_web_view_get_type
#define webkit_web_view_get_type host::g_webKit.webkit_web_view_get_type
#undef webkit_web_view_get_uri
#define webkit_web_view_get_uri host::g_webKit.webkit_web_view_get_uri
#undef webkit_web_view_go_back
#define webkit_web_view_go_back host::g_webKit.webkit_web_view_go_back
#undef webkit_web_view_go_forward
#define webkit_web_view_go_forward host::g_webKit.webkit_web_view_go_forward
#undef webkit_web_view_load_html
#define webkit_web_view_load_html host::g_webKit.webkit_web_view_load_html
#undef webkit_web_view_load_uri
#define webkit_web_view_load_uri host::g_webKit.webkit_web_view_load_uri
#undef webkit_web_view_set_zoom_level
#define webkit_web_view_set_zoom_level host::g_webKit.webkit_web_view_set_zoom_level
#undef webkit_web_view_new_with_settings
#define webkit_web_view_new_with_settings host::g_webKit.webkit_web_view_new_with_settings
#undef webkit_web_view_reload
#define webkit_web_view_reload host::g_webKit.webkit_web_view_reload
#undef webkit_web_view_stop_loading
#define webkit_web_view_stop_loading host::g_webKit.webkit_web_view_stop_loading
#endif
