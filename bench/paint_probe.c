// paint_probe MIN_W MIN_H COMMAND...: waits until nothing has drawn on the screen for 300 ms,
// starts COMMAND, and prints the milliseconds from its start to the first drawing of at least
// MIN_W x MIN_H pixels in one rectangle (an overlay's first paint), seen through the X
// Damage extension on the root window; the wall time, as a line "first_paint_ms N". When the
// command presses keys (xdotool key ...), also the time from the last key press the server
// reported (XInput raw events) to that drawing, as "key_to_paint_ms N": what a user who
// presses the key waits, without the command's own start. Exits 1
// when no such drawing comes within 10 s, 2 on a wrong command line or no display.
// The command is left running (the caller closes what it opened; a line "child_pid N" names
// the process started).
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <xcb/damage.h>
#include <xcb/xinput.h>
#include <xcb/xcb.h>

extern char **environ;

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Waits up to `ms` for an event; returns it (to be freed) or NULL.
static xcb_generic_event_t *wait_event(xcb_connection_t *c, double ms)
{
    xcb_generic_event_t *e = xcb_poll_for_event(c);
    if (e)
        return e;
    struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
    if (poll(&p, 1, ms < 0 ? 0 : (int)ms) <= 0)
        return NULL;
    return xcb_poll_for_event(c);
}

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const int minW = atoi(argv[1]), minH = atoi(argv[2]);
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present)
        return 2;
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_damage_damage_t d = xcb_generate_id(c);
    xcb_damage_create(c, d, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(c);
    const int notify = ext->first_event + XCB_DAMAGE_NOTIFY;
    // Key presses of every keyboard, as raw events on the root window (no grab needed).
    int xiOpcode = -1;
    const xcb_query_extension_reply_t *xi = xcb_get_extension_data(c, &xcb_input_id);
    if (xi && xi->present) {
        free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), NULL));
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } m = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
        xcb_input_xi_select_events(c, root, 1, &m.head);
        xcb_flush(c);
        xiOpcode = xi->major_opcode;
    }
    // Quiet first: 300 ms without drawing (at most 5 s).
    for (double start = now_ms(), last = now_ms(); now_ms() - last < 300 && now_ms() - start < 5000;) {
        xcb_generic_event_t *e = wait_event(c, 300 - (now_ms() - last));
        if (e) {
            last = now_ms();
            free(e);
        }
    }
    // The command's output goes nowhere: a daemon it leaves behind must not hold our output open.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const double t0 = now_ms();
    if (posix_spawnp(&pid, argv[3], &fa, NULL, argv + 3, environ) != 0)
        return 2;
    posix_spawn_file_actions_destroy(&fa);
    double lastKey = -1;
    while (now_ms() - t0 < 10000) {
        xcb_generic_event_t *e = wait_event(c, 10000 - (now_ms() - t0));
        if (!e)
            continue;
        if ((e->response_type & 0x7f) == XCB_GE_GENERIC) {
            const xcb_ge_generic_event_t *g = (const xcb_ge_generic_event_t *)e;
            if (g->extension == xiOpcode && g->event_type == XCB_INPUT_RAW_KEY_PRESS)
                lastKey = now_ms();
        } else if ((e->response_type & 0x7f) == notify) {
            const xcb_damage_notify_event_t *n = (const xcb_damage_notify_event_t *)e;
            if (n->area.width >= minW && n->area.height >= minH) {
                const double at = now_ms();
                printf("first_paint_ms %.1f\nchild_pid %d\n", at - t0, (int)pid);
                if (lastKey >= 0)
                    printf("key_to_paint_ms %.1f\n", at - lastKey);
                free(e);
                return 0;
            }
        }
        free(e);
    }
    fprintf(stderr, "paint_probe: no drawing of %d x %d within 10 s\n", minW, minH);
    return 1;
}
